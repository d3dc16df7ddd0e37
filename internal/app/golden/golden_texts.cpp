// The golden page's texts in Chinese, English and Korean.
#include "app/golden/golden_texts.hpp"

#include "app/text_rows.hpp"

namespace quev::app::golden {
namespace {

constexpr ui::TextRow kGolden[] = {
    {"tab.golden", "金板", "Golden Board", "골든 보드"},
    {"golden.title", "金板", "Golden Board", "골든 보드"},
    {"golden.intro",
     "金板是实际产品的一张想象图。先绘制 Metal 掩膜；SR 掩膜以绿色自动生成。涂成洋红色（或所选颜色）的区域是最终的检测区域，"
     "比绘制的金属略小（Padding），这样边缘不会被过度判废。",
     "The golden board is an imagined picture of the real product. Draw the Metal mask first; the SR mask is generated "
     "automatically in green. The area painted magenta (or the chosen colour) is the final inspection area, slightly "
     "smaller than the drawn metal (Padding), so the edges are not over-rejected.",
     "골든 보드는 실제 제품을 상상한 그림입니다. 먼저 Metal 마스크를 그리십시오. SR 마스크는 녹색으로 자동 생성됩니다. "
     "자홍색(또는 선택한 색)으로 칠해진 영역이 최종 검사 영역이며, 그린 금속보다 약간 작아서(Padding) 가장자리가 과도하게 "
     "불량 판정되지 않습니다."},
    {"golden.section.source", "源图像", "Source picture", "원본 이미지"},
    {"golden.channel", "通道", "Channel", "채널"},
    {"golden.section.range", "灰度范围", "Grey range", "계조 범위"},
    {"golden.range.in", "范围之内", "Inside the range", "범위 안"},
    {"golden.range.out", "范围之外", "Outside the range", "범위 밖"},
    {"golden.range.low", "下限", "Low", "하한"},
    {"golden.range.high", "上限", "High", "상한"},
    {"golden.section.action", "编辑掩膜", "Edit the mask", "마스크 편집"},
    {"golden.tool.point", "指针", "Pointer", "포인터"},
    {"golden.tool.add", "添加", "Add", "추가"},
    {"golden.tool.erase", "擦除", "Erase", "지우기"},
    {"golden.shape.rect", "矩形", "Rectangle", "사각형"},
    {"golden.shape.ellipse", "椭圆", "Ellipse", "타원"},
    {"golden.shape.polygon", "多边形", "Polygon", "다각형"},
    {"golden.add.minGV", "仅 GV ≥ 的像素", "Only pixels with GV ≥", "GV ≥ 인 픽셀만"},
    {"golden.add.minGV.hint",
     "0 表示添加形状内的所有像素。设为 N 时，只添加形状内亮度至少为 N 的像素，从而可以精确选取明亮区域。",
     "0 adds every pixel of the shape. With N, only pixels inside the shape at least N bright are added, so bright "
     "areas can be selected precisely.",
     "0이면 도형 안의 모든 픽셀을 추가합니다. N으로 설정하면 도형 안에서 밝기가 N 이상인 픽셀만 추가되므로 밝은 영역을 "
     "정확하게 선택할 수 있습니다."},
    {"golden.polygon.hint", "多边形：用左键单击各顶点，用右键闭合。",
     "Polygon: click the vertices with the left button, close it with the right button.",
     "다각형: 왼쪽 버튼으로 꼭짓점을 클릭하고 오른쪽 버튼으로 닫으십시오."},
    {"golden.section.area", "面积过滤", "Area filter", "면적 필터"},
    {"golden.area.min", "最小面积 px", "Min area px", "최소 면적 px"},
    {"golden.area.fill", "同时填充小孔", "Also fill small holes", "작은 구멍도 채우기"},
    {"golden.apply", "应用", "Apply", "적용"},
    {"golden.section.morph", "形态学", "Morphology", "형태학"},
    {"golden.morph.open", "开运算（去除单个突出的像素）", "Open (remove single protruding pixels)",
     "열기 (튀어나온 단일 픽셀 제거)"},
    {"golden.morph.close", "闭运算（填补单个缺失的像素）", "Close (fill single missing pixels)",
     "닫기 (빠진 단일 픽셀 채우기)"},
    {"golden.morph.erode", "腐蚀（向内收缩）", "Erode (shrink inwards)", "침식 (안쪽으로 축소)"},
    {"golden.morph.dilate", "膨胀（向外扩展）", "Dilate (grow outwards)", "팽창 (바깥쪽으로 확장)"},
    {"golden.morph.n", "次数 N", "Times N", "횟수 N"},
    {"golden.section.padding", "Padding 与 SR", "Padding and SR", "Padding 및 SR"},
    {"golden.padding", "Padding px", "Padding px", "Padding px"},
    {"golden.padding.hint", "检测区域是 Metal 掩膜向内收缩 Padding 个像素。Padding 越大，边缘越安全。",
     "The inspected area is the Metal mask shrunk inwards by Padding pixels. A larger padding is safer at the edges.",
     "검사 영역은 Metal 마스크를 Padding 픽셀만큼 안쪽으로 줄인 것입니다. Padding이 클수록 가장자리에서 안전합니다."},
    {"golden.srInset", "SR 内缩 px", "SR inset px", "SR 안쪽 여백 px"},
    {"golden.srInset.hint",
     "SR 掩膜自动生成：设计的 SR 区域收缩这么多像素，并与 Metal 掩膜保持相同的距离。",
     "The SR mask is generated automatically: the designed SR area shrunk by this many pixels, keeping the same "
     "distance from the Metal mask.",
     "SR 마스크는 자동으로 생성됩니다: 설계된 SR 영역을 이만큼의 픽셀로 줄이고 Metal 마스크와 같은 거리를 유지합니다."},
    {"golden.section.display", "显示", "Display", "표시"},
    {"golden.display.color", "颜色", "Colour", "색상"},
    {"golden.color.red", "红", "Red", "빨강"},
    {"golden.color.yellow", "黄", "Yellow", "노랑"},
    {"golden.color.cyan", "青", "Cyan", "청록"},
    {"golden.color.blue", "蓝", "Blue", "파랑"},
    {"golden.color.magenta", "洋红", "Magenta", "자홍"},
    {"golden.display.opacity", "不透明度 %", "Opacity %", "불투명도 %"},
    {"golden.display.mask", "显示检测区域", "Show the inspection area", "검사 영역 표시"},
    {"golden.display.band", "显示去除的边带（Padding 与 UserMask，蓝色）",
     "Show removed band (Padding and UserMask, blue)", "제거된 띠 표시 (Padding 및 UserMask, 파랑)"},
    {"golden.display.sr", "显示 SR 区域", "Show the SR area", "SR 영역 표시"},
    {"golden.display.note",
     "涂色（默认洋红）的区域是最终的检测区域，已比绘制的 Metal 小一个 Padding；绿色是 SR 检测区域。",
     "The painted colour (magenta by default) is the final inspection area, already smaller than the drawn Metal by "
     "the Padding; green is the SR inspection area.",
     "칠해진 색(기본 자홍)이 최종 검사 영역이며, 그린 Metal보다 Padding만큼 이미 작습니다. 녹색은 SR 검사 영역입니다."},
    {"golden.undo", "撤销", "Undo", "실행 취소"},
    {"golden.auto", "自动生成", "Generate automatically", "자동 생성"},
    {"golden.save", "确认", "Confirm", "확인"},
    {"golden.load", "载入金板", "Load the golden board", "골든 보드 불러오기"},
    {"golden.next", "下一步：检测", "Next: Inspect", "다음: 검사"},
    {"golden.status.busy", "处理中…", "Working…", "처리 중…"},
    {"golden.status.saved", "金板已保存", "The golden board is saved", "골든 보드가 저장되었습니다"},
    {"golden.status.unsaved", "金板尚未保存（正在使用绘制的掩膜）",
     "The golden board is not saved yet (the drawn mask is in use)",
     "골든 보드가 아직 저장되지 않았습니다 (그린 마스크를 사용 중)"},
    {"golden.stat.metal", "Metal 检测像素", "Metal inspection px", "Metal 검사 픽셀"},
    {"golden.stat.band", "Padding 边带像素", "Padding band px", "Padding 띠 픽셀"},
    {"golden.stat.sr", "SR 检测像素", "SR inspection px", "SR 검사 픽셀"},
    {"golden.stat.registered", "设计图层已对齐到产品", "The design layers are aligned to the product",
     "설계 레이어가 제품에 맞춰졌습니다"},
    {"golden.stat.notRegistered", "设计图层按原样使用（未对齐）",
     "The design layers are used as they are (not aligned)", "설계 레이어를 그대로 사용합니다 (정렬 안 됨)"},
    {"golden.stat.shift", "设计偏移", "Design shift", "설계 이동"},
    {"golden.msg.auto", "Metal 掩膜已由设计图层生成。", "The Metal mask was generated from the design layers.",
     "Metal 마스크가 설계 레이어에서 생성되었습니다."},
    {"golden.msg.fallback", "此通道对比度太低，无法选取灰度范围；已使用设计图层作为掩膜。",
     "This channel has too little contrast to pick the grey range; the design layers were used as the mask.",
     "이 채널은 대비가 너무 낮아 계조 범위를 고를 수 없습니다. 설계 레이어를 마스크로 사용했습니다."},
    {"golden.msg.loaded", "已载入保存的金板。", "The saved golden board was loaded.",
     "저장된 골든 보드를 불러왔습니다."},
    {"golden.msg.saved", "金板已保存到：{dir}", "The golden board was saved to: {dir}",
     "골든 보드를 저장했습니다: {dir}"},
    {"golden.msg.mismatch", "保存的金板与此型号不符，已忽略。",
     "The saved golden board does not match this model and was ignored.",
     "저장된 골든 보드가 이 모델과 맞지 않아 무시했습니다."},
    {"golden.msg.error", "金板错误：{msg}", "Golden board error: {msg}", "골든 보드 오류: {msg}"},
    {"golden.hover", "GV {gv}  {where}", "GV {gv}  {where}", "GV {gv}  {where}"},
    {"golden.hover.inspect", "检测区域", "inspected area", "검사 영역"},
    {"golden.hover.band", "Padding 边带", "padding band", "Padding 띠"},
    {"golden.hover.sr", "SR 检测区域", "SR inspection area", "SR 검사 영역"},
    {"golden.hover.none", "掩膜之外", "outside the masks", "마스크 밖"},
    {"golden.help.1", "1. 选择金属最亮的通道，并设置灰度范围使金属被选中。",
     "1. Pick the channel in which the metal is brightest and set the grey range so that the metal is selected.",
     "1. 금속이 가장 밝은 채널을 고르고 금속이 선택되도록 계조 범위를 설정하십시오."},
    {"golden.help.2", "2. 用添加与擦除形状、面积过滤和形态学修正掩膜；Ctrl+Z 撤销上一步。",
     "2. Correct the mask with Add and Erase shapes, the area filter and the morphology rows; Ctrl+Z undoes the last "
     "step.",
     "2. 추가와 지우기 도형, 면적 필터와 형태학으로 마스크를 고치십시오. Ctrl+Z는 마지막 단계를 취소합니다."},
    {"golden.help.3",
     "涂成洋红色的区域是最终的检测区域：Padding 决定它比绘制的金属小多少。SR 掩膜由设计生成，其内缩可以调整。",
     "The area painted magenta is the final inspection area: Padding sets how much smaller it is than the drawn metal. "
     "The SR mask is generated from the design and its inset can be adjusted.",
     "자홍색으로 칠해진 영역이 최종 검사 영역입니다: Padding은 그린 금속보다 얼마나 작은지를 정합니다. SR 마스크는 "
     "설계에서 생성되며 안쪽 여백을 조정할 수 있습니다."},
    {"golden.help.4", "按“确认”保存；之后检测只在掩膜内进行。",
     "Press Confirm to save; the inspection then only looks inside the masks.",
     "'확인'을 눌러 저장하십시오. 그러면 검사는 마스크 안만 봅니다."},
};

}  // namespace

std::span<const ui::TextRow> goldenTexts() { return kGolden; }

void MergeTexts() { MergeRows(kGolden); }

}  // namespace quev::app::golden
