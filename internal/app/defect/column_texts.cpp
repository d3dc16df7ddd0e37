// The texts of the defect page's columns, focus sub-tabs and parameters window in Chinese,
// English and Korean.
#include "app/defect/rules_texts.hpp"

namespace quev::app::defect {
namespace {

constexpr ui::TextRow kColumns[] = {
    {"defect.focus.hint", "已切换到 {name}", "Switched to {name}", "{name}(으)로 전환했습니다"},
    {"defect.focus.note.on",
     "目标 {name}：{color}高亮区域是由金板生成的检出区域（{px} 像素，已去除 Padding、SR 内缩和 UserMask）。",
     "Target {name}: the {color} highlight is the inspection area built from the golden board ({px} pixels, Padding, "
     "SR inset and UserMask already removed).",
     "대상 {name}: {color} 강조 영역은 골든 보드로 만든 검사 영역입니다 ({px} 픽셀, Padding, SR 인셋과 UserMask는 이미 제외됨)."},
    {"defect.focus.note.off", "目标 {name}。金板建好且对位完成后，这里会高亮其检出区域。",
     "Target {name}. Once the golden board is built and the alignment is done, its inspection area is highlighted here.",
     "대상 {name}. 골든 보드가 만들어지고 정렬이 끝나면 검사 영역이 여기에 강조 표시됩니다."},
    {"defect.focus.color.metal", "品红", "magenta", "자홍색"},
    {"defect.focus.color.sr", "绿色", "green", "녹색"},
    {"defect.filter.label", "筛选", "Filter", "필터"},
    {"defect.filter.all", "全部 {n}", "All {n}", "전체 {n}"},
    {"defect.filter.bright", "亮 {n}", "Bright {n}", "밝음 {n}"},
    {"defect.filter.dark", "暗 {n}", "Dark {n}", "어두움 {n}"},
    {"defect.filter.pol.all", "全部", "All", "전체"},
    {"defect.filter.showing", "显示 {name} · {pol}：{n}。", "Showing {name} · {pol}: {n}.", "표시 {name} · {pol}: {n}."},
    {"defect.filter.empty", "此筛选下没有缺陷。", "No defects under this filter.", "이 필터에 해당하는 결함이 없습니다."},
    {"defect.usermask.target", "排除目标：{name}（由上方子页签设置）。", "Exclusion target: {name} (set by the sub-tabs above).",
     "제외 대상: {name} (위의 하위 탭에서 설정)."},
    {"defect.insp.focusNow", "当前目标：{name}（上方子页签）。其参数排在最前。",
     "Current target: {name} (the sub-tab above). Its parameters are listed first.",
     "현재 대상: {name} (위의 하위 탭). 그 파라미터가 먼저 나열됩니다."},
    {"defect.insp.focusMark", "◀ 当前", "◀ current", "◀ 현재"},
    {"defect.insp.saveFile", "保存参数", "Save parameters", "파라미터 저장"},
    {"defect.insp.loadFile", "加载参数", "Load parameters", "파라미터 불러오기"},
    {"defect.insp.fileNote", "参数文件：{path}", "Parameter file: {path}", "파라미터 파일: {path}"},
    {"defect.insp.edgeMargin", "边缘余量（像素）", "Edge margin (pixels)", "가장자리 여유 (픽셀)"},
    {"defect.insp.edgeNote",
     "距离其他材料不超过此距离的像素不参与统计、学习和检出（机台的 Margine）。修改它会重新学习范围；设为 0 可以看到材料边界上大量的误检。",
     "Pixels within this distance of a different material take no part in statistics, learning or detection (the "
     "machine's Margine). Changing it re-learns the ranges; set it to 0 to see the many false defects at material "
     "boundaries.",
     "다른 재질과 이 거리 안에 있는 픽셀은 통계, 학습, 검출에 참여하지 않습니다 (장비의 Margine). 바꾸면 범위를 다시 학습합니다. 0으로 두면 재질 경계에서 많은 오검출을 볼 수 있습니다."},
    {"defect.insp.edgeIgnored", "忽略的边缘像素：{px}", "Ignored edge pixels: {px}", "무시된 가장자리 픽셀: {px}"},
    {"defect.insp.bgRadius", "局部背景半径（像素）", "Local background radius (pixels)", "로컬 배경 반경 (픽셀)"},
    {"defect.insp.bgNote",
     "0 关闭局部背景，区间直接作用于原始灰度。大于 0 时，勾选了局部背景的材料先减去其同材料 (2r+1)² 邻域的中值再套用区间，这样不均匀的材料（金属）不再被报告为一个巨大缺陷，过检表现为零散的点；但只能找到比窗口小的异常，大面积平坦缺陷会被当作背景，因此默认只对金属开启。修改它会重新学习范围。",
     "0 = off, the interval applies to the raw GV. Above 0, materials that have \"Use local background\" ticked "
     "first lose the median of their same-material (2r+1)² neighbourhood (local background) before the interval is "
     "applied: a non-uniform material (metal) is no longer reported as one giant defect and over-kill shows up as "
     "scattered dots, but only anomalies smaller than the window are found and large flat defects count as "
     "background, so it is on for metal only by default. Changing it re-learns the ranges.",
     "0이면 로컬 배경이 꺼지고 구간이 원래 회색값에 적용됩니다. 0보다 크면 로컬 배경을 체크한 재질은 먼저 같은 재질 (2r+1)² 이웃의 중앙값을 뺀 뒤 구간을 적용하므로, 균일하지 않은 재질(금속)이 하나의 거대한 결함으로 보고되지 않고 과검출은 흩어진 점으로 나타납니다. 창보다 작은 이상만 찾고 넓고 평탄한 결함은 배경으로 간주되므로 기본적으로 금속에만 켜져 있습니다. 바꾸면 범위를 다시 학습합니다."},
    {"defect.insp.bgMaterial", "使用局部背景", "Use local background", "로컬 배경 사용"},
};

}  // namespace

std::span<const ui::TextRow> columnTexts() { return kColumns; }

}  // namespace quev::app::defect
