// The live section's texts in Chinese, English and Korean.
#include "app/studio/live_texts.hpp"

#include "app/text_rows.hpp"

namespace quev::app::studio {
namespace {

constexpr ui::TextRow kLive[] = {
    {"defect.section.live", "实时联机", "Live link", "실시간 연동"},
    {"defect.live.note",
     "通过本地端口实时取相机工作室里的图：工作室里画的缺陷马上出现在测试图里，不经过磁盘；检出仍只看测试图与材质图。",
     "Pulls the image from the camera studio over a local port: a defect drawn there shows up in the test image at "
     "once, without a file; inspection still only sees the test image and the material map.",
     "로컬 포트로 카메라 스튜디오의 이미지를 실시간으로 가져옵니다. 스튜디오에서 그린 결함이 파일 없이 바로 테스트 "
     "이미지에 나타나며, 검출은 여전히 테스트 이미지와 재질 맵만 봅니다."},
    {"defect.live.off", "实时联机已关闭（-link off）。", "The live link is off (-link off).",
     "실시간 연동이 꺼져 있습니다 (-link off)."},
    {"defect.live.waiting", "等待相机工作室（{addr}）……", "Waiting for the camera studio ({addr}) ...",
     "카메라 스튜디오({addr}) 대기 중 ..."},
    {"defect.live.connected", "已连接：{app}（PID {pid}），{addr}", "Connected: {app} (PID {pid}), {addr}",
     "연결됨: {app} (PID {pid}), {addr}"},
    {"defect.live.follow", "跟随相机工作室", "Follow the camera studio", "카메라 스튜디오 따라가기"},
    {"defect.live.source", "测试图来源", "Test image source", "테스트 이미지 출처"},
    {"defect.live.srcLive", "相机工作室（实时，修订 {rev}）", "Camera studio (live, revision {rev})",
     "카메라 스튜디오 (실시간, 리비전 {rev})"},
    {"defect.live.srcSnap", "抓拍文件夹 {dir}", "Capture folder {dir}", "캡처 폴더 {dir}"},
    {"defect.live.srcLocal", "本程序的本地仿真", "This program's own simulation", "이 프로그램의 자체 시뮬레이션"},
    {"defect.live.studioRev", "工作室修订", "Studio revision", "스튜디오 리비전"},
    {"defect.live.mismatch", "相机工作室打开的是型号 {model}，与当前型号不同，所以没有跟随。",
     "The camera studio has model {model} open, which differs from the current one, so it is not followed.",
     "카메라 스튜디오에 열린 모델은 {model} 이며 현재 모델과 달라 따라가지 않습니다."},
    {"defect.live.noModel", "本机没有型号 {model}。", "Model {model} is not available on this machine.",
     "이 장비에는 모델 {model} 이 없습니다."},
    {"defect.live.switchModel", "切换到该型号", "Switch to that model", "해당 모델로 전환"},
    {"defect.live.error", "实时取图失败：{msg}", "Live fetch failed: {msg}", "실시간 가져오기 실패: {msg}"},
};

}  // namespace

std::span<const ui::TextRow> liveTexts() { return kLive; }

void MergeTexts() {
  MergeRows(kLive);
  MergeRows(studioTexts());
  MergeRows(captureTexts());
}

}  // namespace quev::app::studio
