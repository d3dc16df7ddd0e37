// Downloading the offered release (beside the program unless told otherwise) and handing the package to the installer.
#include <system_error>

#include "app/app.hpp"
#include "app/text.hpp"
#include "app/update_state.hpp"

namespace quev::app {
namespace {

namespace fs = std::filesystem;

updateHandOff& handOff() {
  static updateHandOff h;
  return h;
}

common::Result<fs::path> programDir() {
  if (handOff().executableDir) return handOff().executableDir();
  return executableDir();
}

}  // namespace

void setUpdateHandOff(updateHandOff h) { handOff() = std::move(h); }

bool updateIsPortable() {
  if (handOff().isPortable) return handOff().isPortable();
  return isPortable();
}

common::Result<fs::path> updateDownloadPath(const updater::Update& u, const fs::path& dlDir) {
  if (!dlDir.empty()) return dlDir / u.File;
  auto dir = programDir();
  if (!dir) return common::Fail(dir.error());
  return *dir / kUpdatesDir / u.File;
}

void App::startUpdateDownload() {
  updateState& u = update;
  if (u.downloading || u.ready || !u.offer || !u.client) return;
  auto dst = updateDownloadPath(*u.offer, u.dlDir);
  if (!dst) {
    u.dlErr = dst.error().Message();
    return;
  }
  u.downloading = true;
  u.dlErr.clear();
  u.dlDone.store(0);
  u.dlTotal.store(u.offer->Size);
  Jobs.Run(std::string(kUpdateDownloadJob),
           [this, client = u.client, rel = *u.offer, dst = *dst, limit = u.downloadLimit]() -> ApplyStep {
             updateState& s = update;
             auto st = client->Download(common::Context::WithTimeout(limit), rel, dst,
                                        [&s](int64_t held, int64_t size) {
                                          s.dlDone.store(held);
                                          s.dlTotal.store(size);
                                        });
             return [this, st = std::move(st), rel, dst] {
               updateState& s = update;
               s.downloading = false;
               if (!st) {
                 s.dlErr = st.error().Message();
                 return;
               }
               s.installerAt = dst.string();
               s.readyRelease = rel;
               s.ready = true;
               hint = T("update.ready", "version", rel.VersionName);
             };
           });
}

void App::requestInstall() {
  updateState& u = update;
  if (!u.ready || u.installing || u.installerAt.empty() || !u.readyRelease) return;
  const installPackage pkg{u.installerAt, u.readyRelease->Size, u.readyRelease->SHA256};
  common::Status st;
  if (u.portable) {
    st = handOff().portableInstall ? handOff().portableInstall(pkg) : portableInstall(pkg);
  } else {
    st = handOff().launchInstaller ? handOff().launchInstaller(pkg) : launchInstaller(pkg);
  }
  if (!st) {
    u.dlErr = st.error().Message();
    hint = T("update.err.install", "msg", u.dlErr);
    // A package that no longer matched was removed by the hand-off: the next offer downloads
    // it afresh.
    std::error_code ec;
    if (!fs::exists(u.installerAt, ec)) {
      u.ready = false;
      u.installerAt.clear();
      u.readyRelease.reset();
    }
    return;
  }
  u.installing = true;
  u.closeReq = false;
  hint = T("update.installing");
  u.closeAt = u.now() + kCloseAfterInstall;
}

}  // namespace quev::app
