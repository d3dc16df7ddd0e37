// The exclusion-region section's texts in Chinese, English and Korean.
#include "app/defect/user_mask_texts.hpp"

namespace quev::app::defect {
namespace {

constexpr ui::TextRow kUserMask[] = {
    {"defect.usermask.note",
     "排除区域：在此绘制的区域不检测。Metal 区域只去除检测中的 Metal 像素，SR 区域只去除检测中的 SR "
     "像素，因此区域可以宽松地盖过另一种材料。",
     "Excluded regions: areas drawn here are not inspected. A Metal region only removes inspected Metal pixels and an "
     "SR region only inspected SR pixels, so a region may be drawn generously over the other material.",
     "제외 영역: 여기에 그린 영역은 검사하지 않습니다. Metal 영역은 검사 대상 Metal 픽셀만, SR 영역은 검사 대상 SR "
     "픽셀만 제거하므로 다른 재질 위로 넉넉하게 그려도 됩니다."},
    {"defect.usermask.wait", "必须先建立金板并完成对位，才能绘制区域。",
     "The golden board must be built and the alignment finished before regions can be drawn.",
     "영역을 그리려면 먼저 골든 보드를 만들고 정렬을 마쳐야 합니다."},
    {"defect.usermask.hint", "排除区域工具：{name}", "Excluded-region tool: {name}", "제외 영역 도구: {name}"},
    {"defect.usermask.delete", "删除", "Delete", "삭제"},
    {"defect.usermask.more", "还有 {n} 个区域未显示。", "{n} more regions not shown.",
     "표시되지 않은 영역이 {n}개 더 있습니다."},
    {"defect.usermask.removed", "去除的像素", "removed pixels", "제거된 픽셀"},
    {"defect.usermask.clear.metal", "清除 Metal 区域", "Clear Metal regions", "Metal 영역 지우기"},
    {"defect.usermask.clear.sr", "清除 SR 区域", "Clear SR regions", "SR 영역 지우기"},
    {"defect.usermask.clear.all", "清除全部区域", "Clear all regions", "모든 영역 지우기"},
    {"defect.usermask.save", "确认金板", "Confirm Golden Board", "골든 보드 확인"},
    {"defect.usermask.saved", "已保存（含区域）。", "Saved (regions included).", "저장됨 (영역 포함)."},
    {"defect.usermask.unsaved", "有未保存的更改。", "Unsaved changes.", "저장되지 않은 변경 사항이 있습니다."},
    {"defect.usermask.busy", "处理中…", "Working…", "처리 중…"},
    {"defect.usermask.full", "排除区域已满（最多 {n} 个）；请先删除一些。",
     "The UserMask is full ({n} regions at most); delete some first.",
     "UserMask가 가득 찼습니다 (최대 {n}개 영역). 먼저 일부를 삭제하십시오."},
};

}  // namespace

std::span<const ui::TextRow> userMaskTexts() { return kUserMask; }

}  // namespace quev::app::defect
