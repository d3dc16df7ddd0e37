// The hand-loaded image and session file texts in Chinese, English and Korean.
#include "app/defect/session_texts.hpp"

namespace quev::app::defect {
namespace {

constexpr ui::TextRow kManual[] = {
    {"defect.section.manual", "手动控制", "Manual control", "수동 제어"},
    {"defect.manual.mode", "手动模式（不自动检出）", "Manual mode (no automatic inspection)",
     "수동 모드 (자동 검사 없음)"},
    {"defect.manual.note",
     "手动模式下，更改通道、光源、参数或图像只会刷新测试图像并清除旧结果；按“检出”（F5）学习并检出。",
     "In manual mode, changing the channel, light, parameters or image only refreshes the test image and clears the "
     "old result; press Inspect (F5) to learn and inspect.",
     "수동 모드에서는 채널, 조명, 파라미터 또는 이미지를 바꾸면 테스트 이미지만 새로 고치고 이전 결과를 지웁니다. "
     "학습하고 검사하려면 검사(F5)를 누르십시오."},
    {"defect.manual.loadImage", "加载图像...", "Load Image...", "이미지 불러오기..."},
    {"defect.manual.inspect", "检出", "Inspect", "검사"},
    {"defect.manual.clear", "使用仿真", "Use simulation", "시뮬레이션 사용"},
    {"defect.manual.srcImage", "已加载图像：{name}", "Loaded image: {name}", "불러온 이미지: {name}"},
    {"defect.manual.learnNote",
     "加载的图像没有良品样本：第一次检出（或重新学习）会从图像本身学习区间。请先加载良品图像并检出一次，再加载待测图像。",
     "A loaded image has no good sample: the first inspection (or Relearn) learns the intervals from the image "
     "itself. Load a good image and inspect it once, then load the image to test.",
     "불러온 이미지에는 양품 샘플이 없습니다. 첫 검사(또는 재학습)는 이미지 자체에서 구간을 학습합니다. 양품 이미지를 "
     "불러와 한 번 검사한 다음 검사할 이미지를 불러오십시오."},
    {"defect.manual.noGolden", "加载的图像没有金样图像；金样和差分视图显示测试图像。",
     "A loaded image has no golden image; the golden and diff views show the test image.",
     "불러온 이미지에는 골든 이미지가 없습니다. 골든 및 차분 보기는 테스트 이미지를 보여 줍니다."},
    {"defect.manual.pending", "尚未检出——请按“检出”（F5）。", "Not inspected yet - press Inspect (F5).",
     "아직 검사하지 않음 - 검사(F5)를 누르십시오."},
    {"defect.manual.done", "已检出：{msg} 个缺陷", "Inspected: {msg} defect(s)", "검사 완료: 결함 {msg}개"},
    {"defect.manual.loaded", "图像已加载：{msg}", "Image loaded: {msg}", "이미지를 불러왔습니다: {msg}"},
    {"defect.manual.loadError", "加载图像失败：{msg}", "Loading the image failed: {msg}",
     "이미지를 불러오지 못했습니다: {msg}"},
    {"defect.manual.sizeMismatch", "图像尺寸与型号不符：{msg}", "Image size does not match the model: {msg}",
     "이미지 크기가 모델과 맞지 않습니다: {msg}"},
    {"defect.manual.noDialog", "没有文件对话框：请安装 zenity", "No file dialog: install zenity",
     "파일 대화 상자가 없습니다: zenity 를 설치하세요"},
    {"defect.manual.dialogError", "文件对话框出错：{msg}", "The file dialog failed: {msg}",
     "파일 대화 상자 오류: {msg}"},
};

constexpr ui::TextRow kSession[] = {
    {"defect.snap.save", "保存", "Save", "저장"},
    {"defect.save.note",
     "“保存”将三个通道的测试图像和良品图像以及检出参数（inspect.json）写入上方的文件夹；下次可用“加载”读回。",
     "Save writes the test and good image of all three channels plus the inspection parameters (inspect.json) into "
     "the folder above; Load reads them back next time.",
     "저장은 세 채널의 테스트 이미지와 양품 이미지, 검사 파라미터(inspect.json)를 위 폴더에 씁니다. 다음에 불러오기로 "
     "다시 읽습니다."},
    {"defect.save.ok", "已保存到：{msg}", "Saved to: {msg}", "저장 위치: {msg}"},
    {"defect.save.paramsOnly", "已将检出参数（inspect.json）保存到：{msg}；加载的图像本身未保存。",
     "Saved the inspection parameters (inspect.json) to: {msg}; the loaded image itself is not saved.",
     "검사 파라미터(inspect.json)를 저장했습니다: {msg}. 불러온 이미지 자체는 저장되지 않습니다."},
    {"defect.save.error", "保存失败：{msg}", "Save failed: {msg}", "저장 실패: {msg}"},
    {"defect.params.saved", "检出参数已保存：{msg}", "Inspection parameters saved: {msg}", "검사 파라미터 저장됨: {msg}"},
    {"defect.params.loaded", "检出参数已加载：{msg}", "Inspection parameters loaded: {msg}",
     "검사 파라미터 불러옴: {msg}"},
    {"defect.params.missing", "找不到检出参数文件：{msg}", "Inspection parameter file not found: {msg}",
     "검사 파라미터 파일이 없습니다: {msg}"},
    {"defect.params.error", "检出参数文件有误：{msg}", "Bad inspection parameter file: {msg}",
     "잘못된 검사 파라미터 파일: {msg}"},
    {"defect.params.mismatch", "检出参数文件属于其他型号或尺寸（{msg}），已忽略。",
     "The inspection parameter file belongs to another model or size ({msg}) and was ignored.",
     "검사 파라미터 파일이 다른 모델 또는 크기({msg})의 것이라 무시했습니다."},
};

}  // namespace

std::span<const ui::TextRow> manualTexts() { return kManual; }
std::span<const ui::TextRow> sessionTexts() { return kSession; }

}  // namespace quev::app::defect
