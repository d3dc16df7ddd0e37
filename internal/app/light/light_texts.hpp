// The lighting page's texts in the three languages.
#pragma once

#include "ui/text_row.hpp"

namespace quev::app::light {

inline constexpr ui::TextRow lightTexts[] = {
    {"light.section.light", "光源", "Light Source", "광원"},
    {"light.section.channel", "相机通道", "Camera Channel", "카메라 채널"},
    {"light.section.render", "渲染", "Rendering", "렌더링"},
    {"light.section.reflectance", "反射率", "Reflectance", "반사율"},
    {"light.section.tools", "工具", "Tools", "도구"},
    {"light.section.stats", "GV 统计", "GV Statistics", "GV 통계"},
    {"light.section.material", "材质", "Material", "재질"},
    {"light.display", "显示", "Display", "표시"},
    {"light.showMaterial", "显示材质图", "Show material map", "재질 맵 표시"},
    {"light.gain", "增益", "Gain", "게인"},
    {"light.offset", "偏移", "Offset", "오프셋"},
    {"light.texture", "纹理强度", "Texture Strength", "텍스처 강도"},
    {"light.material", "材质", "Material", "재질"},
    {"light.restore", "恢复默认", "Restore Defaults", "기본값 복원"},
    {"light.estimate", "从 MEDIAN 估算当前通道", "Estimate current channel from MEDIAN", "MEDIAN에서 현재 채널 추정"},
    {"light.estimateNote", "假定 MEDIAN 是在当前光照下采集的；仅作初始值。",
     "Assumes MEDIAN was captured under current lighting; initial value only.",
     "MEDIAN이 현재 조명에서 촬영되었다고 가정합니다. 초기값으로만 쓰십시오."},
    {"light.measureNote", "在视图上按住左键拖出方框以测量 GV；未画框时测量整幅图像。",
     "Drag a box with the left button on the view to measure GV; without a box the whole image is measured.",
     "보기에서 왼쪽 버튼으로 상자를 끌어 GV를 측정합니다. 상자가 없으면 전체 이미지를 측정합니다."},
    {"light.clear", "清除测量框", "Clear Measure Box", "측정 상자 지우기"},
    {"light.col.material", "材质", "Material", "재질"},
    {"light.col.pixels", "像素数", "Pixels", "픽셀 수"},
    {"light.col.mean", "MEDIAN 均值", "MEDIAN Mean", "MEDIAN 평균"},
    {"light.col.channel", "通道", "Channel", "채널"},
    {"light.col.avg", "均值", "Mean", "평균"},
    {"light.col.std", "标准差", "Std Dev", "표준편차"},
    {"light.col.min", "最小", "Min", "최소"},
    {"light.col.max", "最大", "Max", "최대"},
    {"light.col.pixel", "像素数", "Pixels", "픽셀 수"},
    {"light.col.satHigh", "饱和 255", "Sat 255", "포화 255"},
    {"light.col.satLow", "截断 0", "Clip 0", "클립 0"},
    {"light.noStats", "尚无测量结果。", "No measurement results yet.", "아직 측정 결과가 없습니다."},
    {"light.roi", "区域 {x},{y} {w}×{h}", "Region {x},{y} {w}×{h}", "영역 {x},{y} {w}×{h}"},
};

}  // namespace quev::app::light
