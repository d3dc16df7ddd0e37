// The capture section's and the studio output panel's texts in Chinese, English and Korean.
#include "app/studio/live_texts.hpp"

namespace quev::app::studio {
namespace {

constexpr ui::TextRow kCapture[] = {
    {"defect.section.snap", "相机抓拍", "Camera snap", "카메라 캡처"},
    {"defect.snap.note", "用相机程序渲染的抓拍图作为测试图；检出仍只看测试图与材质图。",
     "Use the image rendered by the camera program as the test image; inspection still only sees the test image and "
     "the material map.",
     "카메라 프로그램이 렌더링한 캡처 이미지를 테스트 이미지로 사용합니다. 검출은 여전히 테스트 이미지와 재질 맵만 "
     "봅니다."},
    {"defect.snap.camera", "相机程序：{path}", "Camera program: {path}", "카메라 프로그램: {path}"},
    {"defect.snap.noCamera", "未找到相机程序 camera：改在本程序内按配方渲染（与 camera 逐字节一致）。",
     "camera was not found: frames are rendered inside this program (byte-identical to camera).",
     "camera 를 찾을 수 없습니다. 이 프로그램 안에서 렌더링합니다(camera 와 바이트 단위로 동일)."},
    {"defect.snap.use", "使用相机抓拍图", "Use camera snap image", "카메라 캡처 이미지 사용"},
    {"defect.snap.button", "抓拍", "Snap", "캡처"},
    {"defect.snap.path", "抓拍路径", "Snap path", "캡처 경로"},
    {"defect.snap.pathHint", "抓拍文件夹或 snap.json", "capture folder or snap.json", "캡처 폴더 또는 snap.json"},
    {"defect.snap.load", "载入", "Load", "불러오기"},
    {"defect.snap.folder", "文件夹", "Folder", "폴더"},
    {"defect.snap.producer", "生成程序", "Producer", "생성 프로그램"},
    {"defect.snap.created", "生成时间", "Created", "생성 시각"},
    {"defect.snap.model", "型号", "Model", "모델"},
    {"defect.snap.size", "尺寸", "Size", "크기"},
    {"defect.snap.images", "图像", "Images", "이미지"},
    {"defect.snap.defects", "缺陷数", "Defects", "결함 수"},
    {"defect.snap.stale", "抓拍后场景已修改，请重新抓拍。", "Edited after the snap - snap again.",
     "캡처 후 장면이 수정되었습니다. 다시 캡처하세요."},
    {"defect.snap.ok", "抓拍完成：{msg}", "Snap done: {msg}", "캡처 완료: {msg}"},
    {"defect.snap.loaded", "已载入抓拍：{msg}", "Capture loaded: {msg}", "캡처 불러옴: {msg}"},
    {"defect.snap.badPath", "请输入抓拍文件夹或描述文件路径。", "Enter a capture folder or description file path.",
     "캡처 폴더 또는 설명 파일 경로를 입력하세요."},
    {"defect.snap.mismatch", "抓拍与当前型号或尺寸不符：{msg}", "Capture does not match the current model or size: {msg}",
     "캡처가 현재 모델 또는 크기와 맞지 않습니다: {msg}"},

    {"studio.section.output", "输出", "Output", "출력"},
    {"studio.section.summary", "场景摘要", "Scene summary", "장면 요약"},
    {"studio.section.last", "最近一次保存", "Last capture", "최근 저장"},
    {"studio.out.note",
     "把当前合成场景交给 camera 渲染，写出抓拍文件夹（snap.json 与各通道 PNG），教学程序用「相机抓拍」载入它。",
     "Hands the current synthetic scene to camera and writes a capture folder (snap.json plus one PNG per channel); "
     "load it in the teach program with \"Camera snap\".",
     "현재 합성 장면을 camera 로 렌더링하여 캡처 폴더(snap.json 및 채널별 PNG)를 만듭니다. 교육 프로그램의 \"카메라 "
     "캡처\"로 불러오세요."},
    {"studio.out.dir", "输出文件夹", "Output folder", "출력 폴더"},
    {"studio.out.dirHint", "抓拍输出文件夹", "capture output folder", "캡처 출력 폴더"},
    {"studio.out.good", "同时输出良品样本（学习区间用）", "Also write the defect-free good samples (for learning)",
     "양품 샘플도 저장 (학습용)"},
    {"studio.out.recipe", "仅输出描述文件（snap.json.gz，几 KB）", "Description file only (snap.json.gz, a few KB)",
     "설명 파일만 저장 (snap.json.gz, 수 KB)"},
    {"studio.out.save", "保存抓拍", "Save capture", "캡처 저장"},
    {"studio.out.noCamera", "未找到相机程序 camera，请设置 QUEV_CAMERA_EXE 或把它放在本程序旁边。",
     "camera was not found; set QUEV_CAMERA_EXE or place it next to this program.",
     "camera 를 찾을 수 없습니다. QUEV_CAMERA_EXE 를 설정하거나 이 프로그램 옆에 두세요."},
    {"studio.out.noChannel", "请至少选择一个通道。", "Select at least one channel.", "채널을 하나 이상 선택하세요."},
    {"studio.out.saved", "已保存：{msg}", "Saved: {msg}", "저장됨: {msg}"},
    {"studio.out.error", "保存失败：{msg}", "Save failed: {msg}", "저장 실패: {msg}"},
    {"studio.out.fromScenario", "输出文件夹取自场景文件：{msg}（保存前请确认）",
     "Output folder taken from the scenario file: {msg} (check it before saving)",
     "출력 폴더를 시나리오 파일에서 가져왔습니다: {msg} (저장 전에 확인하세요)"},
    {"studio.sum.model", "型号", "Model", "모델"},
    {"studio.sum.size", "尺寸", "Size", "크기"},
    {"studio.sum.product", "虚拟良品", "Virtual good unit", "가상 양품"},
    {"studio.sum.light", "光源", "Light", "조명"},
    {"studio.sum.noise", "传感器噪声", "Sensor noise", "센서 노이즈"},
    {"studio.sum.defects", "缺陷 启用/总数", "Defects enabled/total", "결함 사용/전체"},
    {"studio.sum.productOn", "强度 {strength}，种子 {seed}", "strength {strength}, seed {seed}",
     "강도 {strength}, 시드 {seed}"},
    {"studio.sum.productOff", "关闭", "off", "끄기"},
    {"studio.sum.noiseValue", "读出 {read}，散粒 {shot}，种子 {seed}", "read {read}, shot {shot}, seed {seed}",
     "읽기 {read}, 샷 {shot}, 시드 {seed}"},
};

}  // namespace

std::span<const ui::TextRow> captureTexts() { return kCapture; }

}  // namespace quev::app::studio
