// The operator inspection page's texts in Chinese, English and Korean.
#include "app/defect/op_inspect_texts.hpp"

namespace quev::app::defect {
namespace {

constexpr ui::TextRow kOpInspect[] = {
    {"tab.opInspect", "检测", "Inspect", "검사"},
    {"opInspect.title", "检测", "Inspection", "검사"},
    {"opInspect.blocked", "对位尚未确认，因此检测被禁用。请先在对位页面确认对位。",
     "Alignment is not confirmed yet, so inspection is disabled. Confirm the alignment on the Align page first.",
     "정렬이 아직 확인되지 않아 검사가 비활성화되었습니다. 먼저 정렬 페이지에서 정렬을 확인하십시오."},
    {"opInspect.toAlign", "前往对位…", "Go to Align…", "정렬로 이동…"},
    {"opInspect.goldenBusy", "金板仍在建立中。请稍候，或打开金板页面。",
     "The golden board is still being built. Wait a moment or open the Golden Board page.",
     "골든 보드를 아직 만드는 중입니다. 잠시 기다리거나 골든 보드 페이지를 여십시오."},
    {"opInspect.toGolden", "前往金板…", "Go to Golden Board…", "골든 보드로 이동…"},
    {"opInspect.goldenUnsaved", "金板尚未保存；检测区域是自动生成或未保存的金板。",
     "The golden board is not saved yet; the inspection area is the automatic or unsaved board.",
     "골든 보드가 아직 저장되지 않았습니다. 검사 영역은 자동 생성되었거나 저장되지 않은 보드입니다."},
    {"opInspect.goldenEmpty",
     "金板的检测区域为空（没有可检测的像素），因此检测被阻止。请在金板页面重新生成或重新绘制掩膜。",
     "The inspection area of the golden board is empty (no pixel to inspect), so detection is blocked. Regenerate or "
     "redraw the mask on the Golden Board page.",
     "골든 보드의 검사 영역이 비어 있어 (검사할 픽셀 없음) 검출이 막혔습니다. 골든 보드 페이지에서 마스크를 다시 "
     "생성하거나 다시 그리십시오."},
    {"opInspect.run", "检测", "Inspect", "검사"},
    {"opInspect.ok", "OK 合格", "OK PASS", "OK 합격"},
    {"opInspect.ng", "NG 不合格", "NG FAIL", "NG 불합격"},
    {"opInspect.press", "按“检测”开始。", "Press \"Inspect\" to start.", "\"검사\"를 눌러 시작하십시오."},
    {"opInspect.bright", "亮", "Bright", "밝음"},
    {"opInspect.dark", "暗", "Dark", "어두움"},
    {"opInspect.noPanel", "缺陷页面不可用。", "The defect panel is not available.", "결함 패널을 사용할 수 없습니다."},
    {"opInspect.hint", "只检测对位后的图像；检出的框会画在视图上。",
     "Only the aligned picture is inspected; detected boxes are drawn on the view.",
     "정렬된 이미지만 검사합니다. 검출된 상자는 보기에 그려집니다."},
    {"opInspect.count", "缺陷", "Defects", "결함"},
    {"opInspect.flagged", "标记像素", "Flagged pixels", "표시된 픽셀"},
    {"opInspect.elapsed", "对位时间", "Align time", "정렬 시간"},
    {"opInspect.channel", "通道", "Channel", "채널"},
    {"opInspect.results", "最大的缺陷", "Largest defects", "가장 큰 결함"},
    {"opInspect.emptyList", "未检出缺陷。", "No defects detected.", "검출된 결함이 없습니다."},
    {"opInspect.col.mat", "材料", "Material", "재질"},
    {"opInspect.col.pol", "极性", "Polarity", "극성"},
    {"opInspect.col.area", "面积", "Area", "면적"},
};

}  // namespace

std::span<const ui::TextRow> opInspectTexts() { return kOpInspect; }

}  // namespace quev::app::defect
