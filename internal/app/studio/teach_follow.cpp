// Following the studio's scene revisions and fetching the frames of the adopted one.
#include "app/studio/teach_follow.hpp"

#include <thread>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/studio/capture_source.hpp"
#include "common/context.hpp"
#include "link/wire.hpp"
#include "model/ref.hpp"

namespace quev::app::studio {

using defect::DefectPanel;
using clock_ = std::chrono::steady_clock;

void tickTeach(DefectPanel& p) {
  if (!p.a.live || !p.a.live->cli) return;
  p.liveSt = p.a.live->cli->State();
  p.liveMismatch.clear();
  const liveState& st = p.liveSt;
  if (!p.a.Scene || !p.liveFollow || !st.connected || !st.scene) return;
  const link::Scene& sc = *st.scene;
  const defect::snapSource& src = p.snapSrc;
  if (src.live && src.liveSess == sc.Session && static_cast<int64_t>(src.liveRev) == sc.Rev) return;
  if (clock_::now() < src.liveRetry) return;
  if (sc.Meta.Model.ID != p.a.Scene->Info.ID || sc.Meta.Width != p.a.Scene->W || sc.Meta.Height != p.a.Scene->H) {
    p.liveMismatch = sc.Meta.Model.ID;
    return;
  }
  adoptLive(p, sc);
}

void adoptLive(DefectPanel& p, const link::Scene& sc) {
  snap::Meta meta = sc.Meta;
  meta.Images.clear();
  // The model is this machine's, found by its identifier; the studio's file paths mean
  // nothing here.
  if (p.a.Scene) meta.Model = model::Ref(p.a.Scene->Info);
  dropSnapDirs(p, "");
  p.user.img.reset();
  p.user.path.clear();
  defect::snapSource& s = p.snapSrc;
  s.on = s.live = true;
  s.liveSess = sc.Session;
  s.liveRev = static_cast<uint64_t>(sc.Rev);
  s.liveRetry = {};
  s.meta = std::move(meta);
  s.frames.clear();
  s.msgKey.clear();
  s.msgText.clear();
  s.msgErr = false;
  s.checkedRev = 0;
  s.stale = false;
  p.golden.reset();
  ++p.renderRev;
  if (p.active) p.requestRun();
}

void setLiveFollow(DefectPanel& p, bool on) {
  if (on) {
    p.liveFollow = true;
    return;
  }
  const bool wasLive = p.snapSrc.live;
  defect::leaveLive(p);
  p.liveFollow = false;
  if (wasLive && p.active) p.requestRun();
}

void liveFetchFailed(DefectPanel& p, const std::string& sess, uint64_t rev, const common::Error& err) {
  defect::snapSource& s = p.snapSrc;
  if (err.Is(link::ErrSceneChanged) || !s.live) return;
  if (s.liveSess != sess || s.liveRev != rev) return;
  s.msgKey = "defect.live.error";
  s.msgText = err.Message();
  s.msgErr = true;
  s.liveRetry = clock_::now() + kLiveRetryWait;
  s.liveRev = 0;
}

common::Result<std::shared_ptr<const core::GrayImage>> fetchLiveImage(link::Client& client, uint64_t rev, int channel,
                                                                      const std::string& kind, int64_t width,
                                                                      int64_t height) {
  const auto ctx = common::Context::WithTimeout(kLiveFetchLimit);
  const std::string name = snap::ChannelName(channel);
  auto f = client.Frame(ctx, static_cast<int64_t>(rev), name, kind);
  if (!f) return common::Fail(f.error());
  if (f->Frame.Width != width || f->Frame.Height != height) {
    return common::Fail(common::Errorf("live: {} {} image is {}x{}, want {}x{}", name, kind, f->Frame.Width,
                                       f->Frame.Height, width, height));
  }
  return frameToGray(std::move(f->Frame));
}

common::Result<defect::snapFetchResult> liveFetch(link::Client* client, uint64_t rev, const defect::frameTable& cache,
                                                  int channel, bool wantGood, bool wantGolden, int64_t width,
                                                  int64_t height) {
  std::vector<std::string> kinds = {"test"};
  if (wantGood) kinds.push_back("good");
  if (wantGolden) kinds.push_back("golden");
  using imgPtr = std::shared_ptr<const core::GrayImage>;
  struct slot {
    imgPtr img;
    bool fetched = false;
    std::optional<common::Error> err;
  };
  std::vector<slot> slots(kinds.size());
  std::vector<std::jthread> tasks;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (auto it = cache.find({channel, kinds[i]}); it != cache.end()) {
      slots[i].img = it->second;
      continue;
    }
    if (!client) return common::Fail(common::Error(defect::kErrNotConnected));
    slots[i].fetched = true;
    tasks.emplace_back([&, i] {
      auto got = fetchLiveImage(*client, rev, channel, kinds[i], width, height);
      if (got) slots[i].img = std::move(*got);
      else slots[i].err = got.error();
    });
  }
  tasks.clear();  // joins every task
  defect::snapFetchResult r;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (slots[i].err) return common::Fail(*slots[i].err);
    if (slots[i].fetched) r.add.insert_or_assign(defect::snapKey{channel, kinds[i]}, slots[i].img);
    if (kinds[i] == "test") r.test = slots[i].img;
    else if (kinds[i] == "good") r.good = slots[i].img;
    else r.golden = slots[i].img;
  }
  return r;
}

}  // namespace quev::app::studio
