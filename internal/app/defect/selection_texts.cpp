// The texts of the stroke selection tools, their editor and the probe's edge-margin line in
// Chinese, English and Korean.
#include "app/defect/rules_texts.hpp"

namespace quev::app::defect {
namespace {

constexpr ui::TextRow kSelection[] = {
    {"defect.probe.ignored", "框内被边缘留白忽略的像素：{px}", "Pixels ignored by the edge margin in the box: {px}",
     "박스 안에서 가장자리 여백으로 무시된 픽셀: {px}"},
    {"defect.sel.hint.pick", "点选：单击选中最近的笔画，Ctrl+单击将其加入或移出选择",
     "Pick: click the nearest stroke, Ctrl+click toggles it in the selection",
     "선택: 클릭하면 가장 가까운 획을 선택하고, Ctrl+클릭은 선택에 넣거나 뺍니다"},
    {"defect.sel.hint.rect", "矩形框选：拖动选中中心在框内的笔画，Ctrl+拖动为追加",
     "Rectangle frame: drag to select strokes whose centre is inside, Ctrl+drag adds",
     "사각형 프레임: 드래그하면 중심이 안에 있는 획을 선택하고, Ctrl+드래그는 추가합니다"},
    {"defect.sel.hint.ellipse", "椭圆框选：拖动选中中心在框内的笔画，Ctrl+拖动为追加",
     "Ellipse frame: drag to select strokes whose centre is inside, Ctrl+drag adds",
     "타원 프레임: 드래그하면 중심이 안에 있는 획을 선택하고, Ctrl+드래그는 추가합니다"},
    {"defect.sel.hint.polygon", "多边形框选：左键添加顶点，右键闭合，Ctrl+拖动为追加",
     "Polygon frame: left click adds a vertex, right click closes, Ctrl+drag adds",
     "다각형 프레임: 왼쪽 클릭으로 꼭짓점을 더하고, 오른쪽 클릭으로 닫으며, Ctrl+드래그는 추가합니다"},
    {"defect.sel.title", "已选缺陷", "Selected defects", "선택한 결함"},
    {"defect.sel.count", "已选 {n} 个缺陷", "{n} defects selected", "결함 {n}개 선택됨"},
    {"defect.sel.detected", "检出：{found} / {total} 被检测发现", "Detected: {found} / {total} found by Inspect",
     "검출: {found} / {total} 검사에서 발견"},
    {"defect.sel.stale", "检出状态更新中…", "Detection status updating…", "검출 상태 갱신 중…"},
    {"defect.sel.hide", "更隐蔽", "More hidden", "더 숨김"},
    {"defect.sel.clear", "更明显", "Clearer", "더 뚜렷하게"},
    {"defect.sel.delete", "删除", "Delete", "삭제"},
    {"defect.sel.deselect", "取消选择", "Deselect", "선택 해제"},
    {"defect.sel.kind", "类型", "Kind", "종류"},
    {"defect.sel.ampMode", "幅度模式", "Amplitude mode", "진폭 방식"},
    {"defect.sel.radius", "半径", "Radius", "반경"},
    {"defect.sel.softness", "柔和度", "Softness", "부드러움"},
    {"defect.sel.grain", "颗粒", "Grain", "입자"},
    {"defect.sel.profile", "边缘轮廓", "Edge profile", "가장자리 프로파일"},
    {"defect.sel.enabled", "启用", "Enabled", "사용"},
    {"defect.sel.value.delta", "ΔGV", "ΔGV", "ΔGV"},
    {"defect.sel.value.pct", "相对幅度 %", "Relative amplitude %", "상대 진폭 %"},
    {"defect.sel.value.target", "目标 GV", "Target GV", "목표 GV"},
};

}  // namespace

std::span<const ui::TextRow> selectionTexts() { return kSelection; }

}  // namespace quev::app::defect
