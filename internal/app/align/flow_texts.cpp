// The alignment-box pages' texts in Chinese, English and Korean.
#include "app/align/flow_texts.hpp"

namespace quev::app::align {
namespace {

constexpr ui::TextRow kFlow[] = {
    {"tab.roi", "对位", "Align", "정렬"},
    {"tab.opAlign", "对位", "Align", "정렬"},
    {"flow.state.off", "未对位", "Not aligned", "정렬 안 됨"},
    {"flow.state.working", "对位中", "Aligning", "정렬 중"},
    {"flow.state.done", "已对位", "Aligned", "정렬됨"},
    {"flow.state.failed", "对位失败", "Align failed", "정렬 실패"},
    {"flow.view.design", "设计图", "Design", "설계도"},
    {"flow.view.raw", "采集图", "Capture", "캡처"},
    {"flow.view.aligned", "对位后", "Aligned", "정렬 후"},
    {"flow.material.base", "基材", "Base", "기재"},
    {"flow.material.sr", "阻焊", "SR", "SR"},
    {"flow.material.open", "开窗", "Open", "개구"},
    {"flow.material.metal", "金属", "Metal", "금속"},
    {"flow.needTwo", "至少需要两个框。", "At least two boxes are required.", "상자가 두 개 이상 필요합니다."},
    {"flow.viewLabel", "视图", "View", "보기"},
    {"opAlign.title", "对位", "Align", "정렬"},
    {"opAlign.step.off",
     "第 1 步：在设计图上确认框的位置（拖动画框，在框内拖动可移动，Delete 删除），然后按“确认”。",
     "Step 1: confirm the box positions on the design picture (drag to draw a box, drag inside to move, Delete to "
     "remove), then press Confirm.",
     "1단계: 설계도에서 상자 위치를 확인하십시오 (드래그하여 상자 그리기, 상자 안에서 드래그하여 이동, Delete로 "
     "삭제). 그런 다음 확인을 누르십시오."},
    {"opAlign.step.working", "正在对位，请稍候…", "Aligning, please wait…", "정렬 중입니다. 잠시 기다리십시오…"},
    {"opAlign.step.done", "已对位。下一步：切换到金板页面并确认检测区域。",
     "Aligned. Next: switch to the Golden Board page and confirm the inspection area.",
     "정렬되었습니다. 다음: 골든 보드 페이지로 전환하여 검사 영역을 확인하십시오."},
    {"opAlign.step.failed", "对位失败。\n{reason}", "Alignment failed.\n{reason}", "정렬에 실패했습니다.\n{reason}"},
    {"opAlign.confirm", "确认", "Confirm", "확인"},
    {"opAlign.reset", "恢复默认框", "Restore default boxes", "기본 상자 복원"},
    {"opAlign.delete", "删除选中的框", "Delete selected box", "선택한 상자 삭제"},
    {"opAlign.needTwo", "至少需要两个框。", "At least two boxes are required.", "상자가 두 개 이상 필요합니다."},
    {"opAlign.toGolden", "下一步：金板", "Next: Golden Board", "다음: 골든 보드"},
    {"opAlign.help.1", "1. 这是根据设计绘制的产品示意图；框应覆盖有特征的部位（角、边缘、金属焊盘）。",
     "1. This is the imagined product picture drawn from the design; the boxes must cover distinctive features "
     "(corners, edges, metal pads).",
     "1. 설계에서 그린 제품 예상 그림입니다. 상자는 특징이 뚜렷한 부분(모서리, 가장자리, 금속 패드)을 덮어야 "
     "합니다."},
    {"opAlign.help.2", "2. 在图上拖动画新框，在框内拖动可移动，Delete 删除选中的框。",
     "2. Drag on the picture to draw a new box, drag inside a box to move it, Delete removes the selected box.",
     "2. 그림 위에서 드래그하면 새 상자를 그리고, 상자 안에서 드래그하면 이동하며, Delete는 선택한 상자를 "
     "삭제합니다."},
    {"opAlign.help.3", "3. 框放好后，按左侧的“确认”。", "3. When the boxes are placed, press Confirm on the left.",
     "3. 상자를 배치한 후 왼쪽의 확인을 누르십시오."},
    {"opAlign.help.4", "4. 对位完成后，切换到检测页面。", "4. After the alignment is done, switch to the Inspect page.",
     "4. 정렬이 끝나면 검사 페이지로 전환하십시오."},
    {"roi.section.view", "视图", "View", "보기"},
    {"roi.section.rois", "ROI 列表", "ROI list", "ROI 목록"},
    {"roi.section.params", "参数", "Parameters", "매개변수"},
    {"roi.section.taught", "示教对位", "Taught alignment", "티칭 정렬"},
    {"roi.restore", "恢复机台锚点", "Restore machine anchors", "장비 앵커 복원"},
    {"roi.clear", "清空", "Clear", "지우기"},
    {"roi.delete", "删除选中", "Delete selected", "선택 삭제"},
    {"roi.confirm", "确认", "Confirm", "확인"},
    {"roi.cancel", "取消示教对位", "Cancel taught alignment", "티칭 정렬 취소"},
    {"roi.empty", "还没有 ROI。", "No ROIs yet.", "아직 ROI가 없습니다."},
    {"roi.noReport", "当前采集图尚未对位。", "The current capture has not been aligned yet.",
     "현재 캡처는 아직 정렬되지 않았습니다."},
    {"roi.col.name", "名称", "Name", "이름"},
    {"roi.col.ncc", "NCC", "NCC", "NCC"},
    {"roi.col.uniq", "唯一性", "Uniqueness", "고유성"},
    {"roi.col.located", "已定位", "Located", "위치 찾음"},
    {"roi.col.error", "误差 px", "Error px", "오차 px"},
    {"roi.info.elapsed", "耗时 ms", "Elapsed ms", "소요 ms"},
    {"roi.info.fitTx", "拟合 Tx", "Fit Tx", "피팅 Tx"},
    {"roi.info.fitTy", "拟合 Ty", "Fit Ty", "피팅 Ty"},
    {"roi.info.rot", "旋转°", "Rotation°", "회전°"},
    {"roi.info.scale", "缩放", "Scale", "배율"},
    {"roi.info.meanNcc", "平均 NCC", "Mean NCC", "평균 NCC"},
    {"roi.info.residual", "内点残差 RMS px", "Inlier residual RMS px", "인라이어 잔차 RMS px"},
    {"roi.yes", "是", "Yes", "예"},
    {"roi.no", "否", "No", "아니요"},
    {"roi.none", "—", "—", "—"},
    {"roi.param.scale", "工作倍率", "Working scale", "작업 배율"},
    {"roi.param.search", "搜索半径", "Search radius", "검색 반경"},
    {"roi.param.minNcc", "最小 NCC", "Min NCC", "최소 NCC"},
    {"roi.param.minUniq", "最小唯一性", "Min uniqueness", "최소 고유성"},
    {"roi.param.minOverlap", "最小重叠", "Min overlap", "최소 겹침"},
};

}  // namespace

std::span<const ui::TextRow> flowTexts() { return kFlow; }

}  // namespace quev::app::align
