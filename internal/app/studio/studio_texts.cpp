// The studio's live-link and scenario sections' texts in Chinese, English and Korean.
#include "app/studio/live_texts.hpp"

namespace quev::app::studio {
namespace {

constexpr ui::TextRow kStudio[] = {
    {"studio.section.live", "实时联机", "Live link", "실시간 연동"},
    {"studio.live.note",
     "教学程序通过本地端口实时取图：这里的修改约 0.1 秒后就会出现在教学程序的测试图里，不需要保存文件。",
     "The teach program pulls images over a local port: an edit here shows up in its test image about 0.1 s later, "
     "with no file saved.",
     "교육 프로그램이 로컬 포트로 이미지를 실시간으로 가져갑니다. 여기서 수정하면 약 0.1초 뒤 교육 프로그램의 테스트 "
     "이미지에 나타나며 파일 저장이 필요 없습니다."},
    {"studio.live.off", "实时联机已关闭（-link off）。", "The live link is off (-link off).",
     "실시간 연동이 꺼져 있습니다 (-link off)."},
    {"studio.live.failed", "无法监听 {addr}：{msg}（端口被占用？用 -link 指定其他地址，教学程序也要用同一个地址）",
     "Cannot listen on {addr}: {msg} (port in use? pass -link with another address, and the same one to the teach "
     "program)",
     "{addr} 에서 대기할 수 없습니다: {msg} (포트가 사용 중? -link 로 다른 주소를 지정하고 교육 프로그램에도 같은 "
     "주소를 지정하세요)"},
    {"studio.live.listening", "正在监听 {addr}", "Listening on {addr}", "{addr} 에서 대기 중"},
    {"studio.live.noPeers", "还没有教学程序连接。", "No teach program is connected yet.",
     "연결된 교육 프로그램이 아직 없습니다."},
    {"studio.live.peer", "已连接：{app}（PID {pid}）", "Connected: {app} (PID {pid})", "연결됨: {app} (PID {pid})"},
    {"studio.live.rev", "当前修订：{rev}", "Current revision: {rev}", "현재 리비전: {rev}"},

    {"studio.section.scenario", "场景文件（XML）", "Scenario file (XML)", "시나리오 파일 (XML)"},
    {"studio.scen.note",
     "把光照混合、虚拟良品、噪声、错位与翘起、全部缺陷笔画（含禁用和默认的）以及笔刷、输出等界面设置高密度地存成一个 "
     "XML 文件，下次直接读取。教学程序不启动 camera 也能读取它（「相机抓拍」→ 路径 → 载入）。",
     "Saves the light mix, virtual good unit, noise, misalignment and lift, every defect stroke (disabled and default "
     "ones included) and the brush and output settings as one dense XML file that is read back next time. The teach "
     "program reads it without camera (\"Camera snap\" -> path -> Load).",
     "조명 혼합, 가상 양품, 노이즈, 오정렬 및 들뜸, 모든 결함 획(비활성 및 기본 포함)과 브러시·출력 설정을 하나의 "
     "조밀한 XML 파일로 저장하고 다음에 바로 읽어 옵니다. 교육 프로그램은 camera 없이도 읽을 수 있습니다(\"카메라 "
     "캡처\" → 경로 → 불러오기)."},
    {"studio.scen.path", "场景文件", "Scenario file", "시나리오 파일"},
    {"studio.scen.pathHint", "场景 XML 文件（.xml / .xml.gz）", "scenario XML file (.xml / .xml.gz)",
     "시나리오 XML 파일 (.xml / .xml.gz)"},
    {"studio.scen.remember", "自动保存，并在载入型号时自动恢复", "Autosave, and restore when the model is loaded",
     "자동 저장, 모델을 불러올 때 자동 복원"},
    {"studio.scen.save", "保存场景", "Save scenario", "시나리오 저장"},
    {"studio.scen.load", "载入场景", "Load scenario", "시나리오 불러오기"},
    {"studio.scen.saved", "已保存场景：{msg}", "Scenario saved: {msg}", "시나리오 저장됨: {msg}"},
    {"studio.scen.autosaved", "已自动保存：{msg}", "Autosaved: {msg}", "자동 저장됨: {msg}"},
    {"studio.scen.loaded", "已载入场景：{msg}", "Scenario loaded: {msg}", "시나리오 불러옴: {msg}"},
    {"studio.scen.restored", "已恢复上次的场景：{msg}", "Restored the last scenario: {msg}",
     "마지막 시나리오를 복원했습니다: {msg}"},
    {"studio.scen.error", "场景文件出错：{msg}", "Scenario file error: {msg}", "시나리오 파일 오류: {msg}"},
    {"studio.scen.mismatch", "该场景属于型号 {msg} 或图像尺寸不同，未载入。",
     "The scenario belongs to model {msg} or a different image size and was not loaded.",
     "이 시나리오는 모델 {msg} 의 것이거나 이미지 크기가 달라 불러오지 않았습니다."},
    {"studio.scen.held",
     "自动保存已暂停：{msg} 属于其他型号或尺寸，或不是场景文件。点「保存场景」会覆盖它，换一个路径即恢复自动保存。",
     "Autosave paused: {msg} belongs to another model or size, or is not a scenario file. \"Save scenario\" replaces "
     "it; another path resumes autosave.",
     "자동 저장 일시 중지: {msg} 은(는) 다른 모델 또는 크기의 파일이거나 시나리오 파일이 아닙니다. \"시나리오 저장\"을 "
     "누르면 덮어쓰고, 다른 경로를 지정하면 자동 저장이 다시 시작됩니다."},
};

}  // namespace

std::span<const ui::TextRow> studioTexts() { return kStudio; }

}  // namespace quev::app::studio
