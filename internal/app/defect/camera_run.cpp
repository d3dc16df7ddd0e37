// Finding the camera program and running it on a capture description.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "app/defect/session_files.hpp"
#include "common/process.hpp"
#include "common/temp_dir.hpp"
#include "common/utf8.hpp"
#include "config/config.hpp"
#include "snap/capture.hpp"

namespace quev::app::defect {

namespace fs = std::filesystem;

namespace {

// Links count too where the system follows them (beside the program, on PATH).
bool runnable(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

std::string channelList(const std::vector<int>& channels) {
  std::string out;
  for (int c : channels) {
    if (!out.empty()) out += ',';
    out += snap::ChannelName(c);
  }
  return out;
}

std::string exitCause(const common::ExitStatus& st) {
  if (st.TimedOut) return "killed after the time limit";
  if (st.Signal != 0) return "signal " + std::to_string(st.Signal);
  return "exit status " + std::to_string(st.Code);
}

}  // namespace

namespace {

std::mutex tempRootMu;
std::string tempRoot;

}  // namespace

void setCaptureTempRoot(std::string dir) {
  std::lock_guard lock(tempRootMu);
  tempRoot = std::move(dir);
}

std::string captureTempRoot() {
  std::lock_guard lock(tempRootMu);
  return tempRoot;
}

std::string findCameraExe() {
  if (const char* env = std::getenv(kCameraExeEnv); env && *env) {
    std::error_code ec;
    // Only a plain file: not a folder, link, device or pipe.
    if (fs::symlink_status(env, ec).type() == fs::file_type::regular) return env;
  }
  if (const std::string self = config::ProgramPath(); !self.empty()) {
    const fs::path beside = fs::path(self).parent_path() / "camera";
    if (runnable(beside)) return beside.string();
  }
  // A relative or empty entry would find a program in whatever folder we run in.
  const char* path = std::getenv("PATH");
  for (std::string_view rest = path ? path : ""; !rest.empty();) {
    const size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (!entry.starts_with('/')) continue;
    const fs::path cand = fs::path(entry) / "camera";
    if (runnable(cand)) return cand.string();
  }
  return {};
}

common::Status runCamera(const std::string& exe, const std::string& in, const std::string& out,
                         const std::vector<int>& channels, bool good, std::chrono::milliseconds limit) {
  // A bare name would be looked up on PATH; the program found is the one that runs.
  const std::string program = exe.find('/') == std::string::npos ? fs::absolute(exe).string() : exe;
  std::vector<std::string> argv = {program, "-in",       in, "-out", out, "-mode",
                                   "image", "-channels", channelList(channels)};
  if (good) argv.push_back("-good");
  // No window to hide here: the child inherits no console of its own.
  auto child = common::Spawn(argv, true, true);
  if (!child) return common::Fail(common::Wrapf(child.error(), "camera: start {}: {}", program, child.error()));
  auto st = child->Wait(limit);
  if (!st) return common::Fail(common::Wrapf(st.error(), "camera: {}: ", st.error()));
  if (st->Code != 0 || st->Signal != 0) {
    std::string_view tail = child->Output();
    if (tail.size() > kCameraOutputTail) tail = tail.substr(tail.size() - kCameraOutputTail);
    return common::Fail(common::Errorf("camera: {}: {}", exitCause(*st), common::Trim(tail)));
  }
  return {};
}

common::Result<snap::Meta> cameraCapture(const std::string& exe, const snap::Meta& meta, const std::string& folder,
                                         const std::vector<int>& channels, bool good,
                                         std::chrono::milliseconds limit) {
  common::TempDir work("quev-studio", captureTempRoot());
  if (work.path().empty()) return common::Fail(common::Error("camera: cannot create a temporary folder"));
  const fs::path in = work.path() / snap::kMetaFile;
  if (auto st = snap::WriteMeta(in, meta); !st) return common::Fail(st.error());
  if (auto st = runCamera(exe, in.string(), folder, channels, good, limit); !st) return common::Fail(st.error());
  // The new snap.json is in place: an older compressed description would only mislead.
  std::error_code ec;
  fs::remove(fs::path(folder) / "snap.json.gz", ec);
  auto back = snap::ReadMeta(folder);
  if (!back) return common::Fail(back.error());
  return std::move(back->Meta);
}

}  // namespace quev::app::defect
