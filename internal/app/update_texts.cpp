// The updater's texts in Chinese, English and Korean.
#include "app/update_texts.hpp"

#include "app/text_rows.hpp"

namespace quev::app {

const ui::TextRow updateTexts[26] = {
    {"menu.checkUpdate", "检查更新…", "Check for updates...", "업데이트 확인..."},
    {"update.title", "程序更新", "Program update", "프로그램 업데이트"},
    {"update.installed", "当前版本：{version}", "Installed version: {version}", "설치된 버전: {version}"},
    {"update.idle", "当前版本：{version}", "Installed version: {version}", "설치된 버전: {version}"},
    {"update.checking", "正在检查更新…", "Checking for updates...", "업데이트를 확인하는 중..."},
    {"update.uptodate", "已是最新版本。", "This is the newest version.", "최신 버전입니다."},
    {"update.available", "有新版本 {version} 可下载。", "Version {version} is available.",
     "새 버전 {version}을(를) 사용할 수 있습니다."},
    {"update.availableLong", "新版本 {version} 已找到，正在后台下载。",
     "Version {version} was found and is downloading in the background.",
     "새 버전 {version}을(를) 찾았고 백그라운드에서 내려받는 중입니다."},
    {"update.downloading", "正在下载新版本（{pct}%）。", "Downloading the new version ({pct}%).",
     "새 버전을 내려받는 중 ({pct}%)."},
    {"update.progress", "{done} / {total}（{pct}%）", "{done} / {total} ({pct}%)", "{done} / {total} ({pct}%)"},
    {"update.ready", "新版本 {version} 已下载完成。", "Version {version} is ready to install.",
     "새 버전 {version}을(를) 설치할 수 있습니다."},
    {"update.readyLong", "新版本 {version} 已下载并校验通过，可以安装了。",
     "Version {version} is downloaded and verified, it can be installed now.",
     "새 버전 {version}을(를) 내려받아 검증했습니다. 지금 설치할 수 있습니다."},
    {"update.mandatory", "这是一个必须安装的版本，安装前请先结束正在进行的作业。",
     "This version is mandatory; finish the running job before installing.",
     "반드시 설치해야 하는 버전입니다. 설치 전에 진행 중인 작업을 마치십시오."},
    {"update.install", "安装并重启", "Install and restart", "설치하고 다시 시작"},
    {"update.later", "稍后", "Later", "나중에"},
    {"update.hide", "继续下载（后台）", "Keep downloading (background)", "백그라운드에서 계속 받기"},
    {"update.checkNow", "立即检查", "Check now", "지금 확인"},
    {"update.ignore", "忽略此版本", "Skip this version", "이 버전 건너뛰기"},
    {"update.nonotes", "（这个版本没有发布说明）", "(no release notes for this version)",
     "(이 버전의 릴리스 노트가 없습니다)"},
    {"update.installing", "正在启动安装程序，本程序即将关闭…", "Starting the installer, this program will close...",
     "설치 프로그램을 시작합니다. 이 프로그램은 곧 닫힙니다..."},
    {"update.off.flag", "更新检查已关闭（-update off）。", "Update checks are off (-update off).",
     "업데이트 확인이 꺼져 있습니다 (-update off)."},
    {"update.off.dev", "这是开发构建（未标记版本号），不参与自动更新。",
     "This is a development build (no version stamp), it does not update itself.",
     "개발 빌드(버전 표시 없음)이므로 자동 업데이트하지 않습니다."},
    {"update.off.config", "更新检查不可用：配置有误。", "Update checks are unavailable: the configuration is wrong.",
     "업데이트 확인을 사용할 수 없습니다: 설정이 잘못되었습니다."},
    {"update.err.check", "检查更新失败：{msg}", "Checking for updates failed: {msg}", "업데이트 확인 실패: {msg}"},
    {"update.err.download", "下载失败：{msg}", "Download failed: {msg}", "다운로드 실패: {msg}"},
    {"update.err.install", "无法启动安装程序：{msg}", "Cannot start the installer: {msg}",
     "설치 프로그램을 시작할 수 없습니다: {msg}"},
};

void MergeUpdateTexts() { MergeRows(updateTexts); }

}  // namespace quev::app
