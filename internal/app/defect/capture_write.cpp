// The session's capture folder written from frames at hand or rendered here.
#include <filesystem>

#include "app/defect/session_files.hpp"
#include "common/fsio.hpp"
#include "snap/capture.hpp"

namespace quev::app::defect {

namespace fs = std::filesystem;

namespace {

constexpr const char* kKinds[] = {"test", "good"};

common::Error missing(const std::string& channel, const char* kind) {
  return common::Errorf("snap: image {}-{} missing", channel, kind);
}

}  // namespace

common::Result<snap::Meta> writeCapture(const std::string& dir, camera::Result& capture,
                                        camera::detail::RenameFn rename) {
  if (auto st = camera::detail::SaveWith(dir, &capture, rename); !st) return common::Fail(st.error());
  // Only now that the new description is in place may the old one go.
  std::error_code ec;
  fs::remove(fs::path(dir) / "snap.json.gz", ec);
  return capture.Meta;
}

common::Result<snap::Meta> saveLocal(const std::string& folder, const std::shared_ptr<const model::Scene>& scene,
                                     const snap::Meta* meta) {
  if (meta == nullptr) return common::Fail(common::Error("snap: no description"));
  if (auto st = common::MakeDirs(folder); !st) return common::Fail(st.error());
  // The same renders, byte for byte, as the camera program makes of this description.
  auto rendered = camera::Render(scene.get(), {0, 1, 2}, true, meta->Recipe);
  if (!rendered) return common::Fail(rendered.error());
  for (int ch = 0; ch < 3; ++ch)
    for (const char* kind : kKinds)
      if (!rendered->Frames.contains({snap::ChannelName(ch), kind})) return common::Fail(missing(snap::ChannelName(ch), kind));
  rendered->Meta = *meta;
  rendered->Meta.Images.clear();
  return writeCapture(folder, *rendered);
}

common::Result<snap::Meta> saveLive(studioServices& svc, const std::string& dir,
                                    const std::shared_ptr<link::Client>& client, uint64_t rev, const snap::Meta& meta,
                                    const frameTable& frames, int64_t width, int64_t height) {
  if (auto st = common::MakeDirs(dir); !st) return common::Fail(st.error());
  camera::Result capture{meta, {}};
  capture.Meta.Images.clear();
  for (int ch = 0; ch < 3; ++ch) {
    const std::string name = snap::ChannelName(ch);
    std::shared_ptr<const core::GrayImage> got[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k)
      if (auto it = frames.find({ch, kKinds[k]}); it != frames.end()) got[k] = it->second;
    if (!got[0] || !got[1]) {
      if (!client) return common::Fail(common::Error(kErrNotConnected));
      auto fetched = svc.liveFetch(client.get(), rev, frames, ch, true, false, width, height);
      if (!fetched) return common::Fail(fetched.error());
      got[0] = fetched->test;
      got[1] = fetched->good;
    }
    for (int k = 0; k < 2; ++k) {
      if (!got[k]) return common::Fail(missing(name, kKinds[k]));
      capture.Frames[{name, kKinds[k]}] = snap::Frame::FromGray(*got[k]);
    }
  }
  return writeCapture(dir, capture);
}

}  // namespace quev::app::defect
