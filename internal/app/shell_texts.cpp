// The shell's own texts in Chinese, English and Korean.
#include "app/shell_texts.hpp"

#include "app/text_rows.hpp"

namespace quev::app {
namespace {

constexpr std::string_view kNoModelsZh = "机台 {msg} 没有找到可用型号。\n\n期望的目录结构：\n<FM1|FM2|BM 路径>/PxRepository/<型号>/\n  Metal.tif, SR.tif, Open.tif\n  <版本>/Line/<Top|Bottom>/Layer/MEDIAN/Median_0_1_0.tif\n\n请打开 文件 ▸ 机台配置 检查路径，或直接编辑 quev.toml。";
constexpr std::string_view kNoModelsEn = "No usable models found for machine {msg}.\n\nExpected directory layout:\n<FM1|FM2|BM path>/PxRepository/<model>/\n  Metal.tif, SR.tif, Open.tif\n  <version>/Line/<Top|Bottom>/Layer/MEDIAN/Median_0_1_0.tif\n\nOpen File ▸ Machine Configuration to check the paths, or edit quev.toml.";
constexpr std::string_view kNoModelsKo = "기계 {msg} 에 사용 가능한 모델이 없습니다.\n\n기대 디렉터리 구조:\n<FM1|FM2|BM 경로>/PxRepository/<모델>/\n  Metal.tif, SR.tif, Open.tif\n  <버전>/Line/<Top|Bottom>/Layer/MEDIAN/Median_0_1_0.tif\n\n파일 ▸ 기계 설정 을 열어 경로를 확인하거나 quev.toml 을 편집하세요.";

constexpr ui::TextRow kRows[] = {
    {"app.title", "QUEV 教学核心", "QUEV Teaching Core", "QUEV 교육 코어"},
    {"top.machine", "机台", "Machine", "기계"},
    {"top.model", "型号", "Model", "모델"},
    {"top.theme", "主题", "Theme", "테마"},
    {"top.lang", "语言", "Language", "언어"},
    {"theme.dark", "深色（夜间）", "Dark (night)", "다크(야간)"},
    {"theme.light", "经典（Windows）", "Classic (Windows)", "클래식(Windows)"},
    {"menu.file", "文件(F)", "File", "파일(F)"},
    {"menu.view", "视图(V)", "View", "보기(V)"},
    {"menu.help", "帮助(H)", "Help", "도움말(H)"},
    {"menu.machineConfig", "机台配置…", "Machine Configuration…", "기계 설정…"},
    {"menu.rescan", "重新扫描型号", "Rescan models", "모델 다시 검색"},
    {"menu.exit", "退出", "Exit", "종료"},
    {"menu.theme", "主题", "Theme", "테마"},
    {"menu.lang", "语言", "Language", "언어"},
    {"menu.fit", "适应窗口", "Fit view", "화면 맞춤"},
    {"menu.about", "关于…", "About…", "정보…"},
    {"about.title", "关于 Color QUEV Master Teach", "About Color QUEV Master Teach", "Color QUEV Master Teach 정보"},
    {"about.text", "QUEV 彩色检查机教学软件（经典 Windows 风格界面，运行于 Linux）",
     "QUEV colour inspection machine teaching tool (classic Windows-style UI on Linux)",
     "QUEV 컬러 검사기 교육 소프트웨어 (Linux용 클래식 Windows 스타일 UI)"},
    {"about.title.studio", "关于 Color QUEV Camera Studio", "About Color QUEV Camera Studio",
     "Color QUEV Camera Studio 정보"},
    {"about.text.studio",
     "QUEV 相机合成工作室：处理原始 MEDIAN 图像并生成合成抓拍（经典 Windows 风格界面，运行于 Linux）",
     "QUEV camera studio: turns the original MEDIAN images into synthetic captures (classic Windows-style UI on Linux)",
     "QUEV 카메라 스튜디오: 원본 MEDIAN 이미지를 합성 캡처로 만듭니다 (Linux용 클래식 Windows 스타일 UI)"},
    {"tab.light", "光照与 GV", "Light & GV", "조명 및 GV"},
    {"tab.align", "对齐", "Alignment", "정렬"},
    {"tab.defect", "缺陷检出", "Defect Detection", "결함 검출"},
    {"tab.synth", "缺陷合成", "Defect Synthesis", "결함 합성"},
    {"status.zoom", "缩放 {pct}%", "Zoom {pct}%", "확대 {pct}%"},
    {"status.elapsed", "耗时 {ms} ms", "Elapsed {ms} ms", "소요 {ms} ms"},
    {"status.elapsedNone", "耗时 —", "Elapsed —", "소요 —"},
    {"status.loading", "加载中…", "Loading…", "로딩 중…"},
    {"status.loaded", "已加载 {w}×{h} · 用时 {ms} ms", "Loaded {w}×{h} · {ms} ms", "로드됨 {w}×{h} · {ms} ms"},
    {"status.loadFailed", "加载失败：{msg}", "Load failed: {msg}", "로드 실패: {msg}"},
    {"status.alignUnread", "型号已加载，但没有对位框：{msg}", "Model loaded without alignment boxes: {msg}",
     "정렬 박스 없이 모델을 불러왔습니다: {msg}"},
    {"status.noModels", "无可用型号", "No models available", "사용 가능한 모델 없음"},
    {"status.busy", "计算中…", "Computing…", "계산 중…"},
    {"msg.noReference",
     "找不到 reference 目录。可设置环境变量 QUEV_REFERENCE_DIR，或用 -ref 指定，或在 quev.toml / -config 中配置机台路径。",
     "Reference directory not found. Set QUEV_REFERENCE_DIR, pass -ref, or configure machine paths in quev.toml / -config.",
     "reference 디렉터리를 찾을 수 없습니다. QUEV_REFERENCE_DIR 을 설정하거나 -ref 로 지정하거나 quev.toml / -config 에서 기계 경로를 설정하세요."},
    {"common.error", "错误：{msg}", "Error: {msg}", "오류: {msg}"},
    {"common.none", "—", "—", "—"},
    {"viewer.hintPan", "滚轮缩放 · 中键/右键拖动平移 · 双击适应窗口",
     "Wheel to zoom · middle/right drag to pan · double-click to fit",
     "휠로 확대 · 가운데/오른쪽 드래그로 이동 · 더블클릭으로 화면 맞춤"},
    {"msg.noModels", kNoModelsZh, kNoModelsEn, kNoModelsKo},
    {"msg.noModels.operator", "机台 {msg} 没有找到可用型号。\n\n请联系管理员检查机台路径。",
     "No usable models found for machine {msg}.\n\nAsk an administrator to check the machine's paths.",
     "기계 {msg} 에 사용 가능한 모델이 없습니다.\n\n관리자에게 기계 경로 확인을 요청하세요."},
};

}  // namespace

void MergeShellTexts() { MergeRows(kRows); }

}  // namespace quev::app
