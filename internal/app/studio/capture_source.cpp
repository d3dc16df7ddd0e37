// Fetching a capture's frames for one channel and rendering them here when nothing else can.
#include "app/studio/capture_source.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/defect/defect_panel.hpp"
#include "app/defect/session_files.hpp"
#include "app/studio/live_renderer.hpp"
#include "common/json.hpp"
#include "common/temp_dir.hpp"
#include "core/light.hpp"
#include "model/ref.hpp"
#include "snap/capture.hpp"
#include "snap/meta_json.hpp"

namespace quev::app::studio {

namespace fs = std::filesystem;

namespace {

using imgPtr = std::shared_ptr<const core::GrayImage>;

common::Error sizeError(const std::string& name, int64_t w, int64_t h, int64_t ww, int64_t wh) {
  return common::Errorf("snap: image {} is {}x{}, want {}x{}", name, w, h, ww, wh);
}

// Reads a listed image and checks its size against the wanted one.
common::Result<imgPtr> readListed(const fs::path& dir, const snap::Meta& m, const std::string& name,
                                  const std::string& kind, int64_t width, int64_t height) {
  // The entry's size is checked first, so a listed giant takes no pixel memory.
  if (const snap::Image* e = m.FindImage(name, kind); e && (e->Width != width || e->Height != height))
    return common::Fail(sizeError(name, e->Width, e->Height, width, height));
  auto f = snap::ReadImage(dir, m, name, kind);
  if (!f) return common::Fail(f.error());
  if (f->Width != width || f->Height != height) return common::Fail(sizeError(name, f->Width, f->Height, width, height));
  return frameToGray(std::move(*f));
}

void put(snapFetchResult& r, const std::string& kind, imgPtr img, bool added, int channel) {
  (kind == "test" ? r.test : r.good) = img;
  if (added) r.add.insert_or_assign(defect::snapKey{channel, kind}, std::move(img));
}

}  // namespace

std::string recipeKey(const snap::Recipe& r) {
  common::JsonWriter w(false);
  snap::ToJson(w, r);
  auto text = w.Finish();
  return text ? std::move(*text) : std::string();
}

std::shared_ptr<const core::GrayImage> frameToGray(snap::Frame&& f) {
  return std::make_shared<const core::GrayImage>(f.Width, f.Height, std::move(f.Pix));
}

common::Result<std::shared_ptr<const model::Scene>> localScene(const std::shared_ptr<const model::Scene>& scene,
                                                               const core::ProductOptions& product) {
  if (!scene) return common::Fail(common::Error("snap: no scene"));
  if (product == scene->Product) return scene;
  auto ls = core::NewLightScene(scene->Median, scene->Material);
  if (!ls) return common::Fail(ls.error());
  core::ApplyProductVariation(*ls, product);
  auto copy = std::make_shared<model::Scene>(*scene);
  copy->Light = std::move(*ls);
  copy->Product = product;
  return std::shared_ptr<const model::Scene>(std::move(copy));
}

common::Result<frameTable> localFrames(const std::shared_ptr<const model::Scene>& scene, const snap::Meta* meta,
                                       int channel, const std::vector<std::string>& kinds) {
  if (!meta) return common::Fail(common::Error("snap: no description"));
  snap::CoreRecipe cr = meta->Recipe.Core();
  auto s = localScene(scene, cr.Product);
  if (!s) return common::Fail(s.error());
  liveRenderer r(*s, std::move(cr));
  frameTable out;
  for (const std::string& kind : kinds) {
    auto f = r.render(snap::ChannelName(channel), kind);
    if (!f) return common::Fail(f.error());
    if (f->Width != (*s)->W || f->Height != (*s)->H) return common::Fail(sizeError(kind, f->Width, f->Height, (*s)->W, (*s)->H));
    out.insert_or_assign(defect::snapKey{channel, kind}, frameToGray(std::move(*f)));
  }
  return out;
}

common::Result<snapFetchResult> snapFetch(const std::string& cameraExe, const std::shared_ptr<const model::Scene>& scene,
                                          const std::string& srcDir, const snap::Meta* meta, const frameTable& cache,
                                          const std::string& workDir, int channel, bool wantGood, int64_t width,
                                          int64_t height) {
  snapFetchResult r;
  if (meta) r.meta = *meta;
  r.workDir = workDir;
  const std::string name = snap::ChannelName(channel);
  std::vector<std::string> kinds = {"test"};
  if (wantGood) kinds.push_back("good");
  std::vector<std::string> missing;
  for (const std::string& kind : kinds) {
    if (auto it = cache.find({channel, kind}); it != cache.end()) {
      put(r, kind, it->second, false, channel);
    } else if (meta && meta->FindImage(name, kind)) {
      auto img = readListed(srcDir, *meta, name, kind, width, height);
      if (!img) return common::Fail(img.error());
      put(r, kind, std::move(*img), true, channel);
    } else {
      missing.push_back(kind);
    }
  }
  if (missing.empty()) return r;

  if (!cameraExe.empty()) {
    if (!meta) return common::Fail(common::Error("snap: no description"));
    // A folder made here goes again when the fetch fails.
    std::optional<common::TempDir> made;
    if (workDir.empty()) made.emplace("quev-snap", defect::captureTempRoot());
    const fs::path work = made ? made->path() : fs::path(workDir);
    if (work.empty()) return common::Fail(common::Error("snap: cannot create a temporary folder"));
    // The camera program loads the model this machine has, not whatever paths the
    // description was written with elsewhere.
    snap::Meta in = *meta;
    if (scene) in.Model = model::Ref(scene->Info);
    const fs::path inFile = work / snap::kMetaFile;
    if (auto st = snap::WriteMeta(inFile, in); !st) return common::Fail(st.error());
    if (auto st = defect::runCamera(cameraExe, inFile.string(), work.string(), {channel}, wantGood); !st)
      return common::Fail(st.error());
    auto back = snap::ReadMeta(work);
    if (!back) return common::Fail(back.error());
    for (const std::string& kind : missing) {
      auto img = readListed(back->Folder, back->Meta, name, kind, width, height);
      if (!img) return common::Fail(img.error());
      put(r, kind, std::move(*img), true, channel);
    }
    r.meta = std::move(back->Meta);
    r.workDir = work.string();
    r.rendered = true;
    if (made) made->Release();
    return r;
  }
  if (scene && meta) {
    auto frames = localFrames(scene, meta, channel, missing);
    if (!frames) return common::Fail(frames.error());
    for (const std::string& kind : missing) {
      auto it = frames->find({channel, kind});
      if (it == frames->end()) return common::Fail(common::Errorf("snap: image {}-{} missing", name, kind));
      put(r, kind, it->second, true, channel);
    }
    return r;
  }
  return common::Fail(common::Error("snap: camera program not found"));
}

void dropSnapDirs(defect::DefectPanel& p, const std::string& keep) {
  defect::snapSource& s = p.snapSrc;
  for (const std::string& dir : s.owned) {
    if (dir.empty() || dir == keep) continue;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  s.srcDir.clear();
  s.workDir.clear();
  s.owned.clear();
}

bool isOwned(const defect::DefectPanel& p, const std::string& dir) {
  const auto& o = p.snapSrc.owned;
  return std::find(o.begin(), o.end(), dir) != o.end();
}

void resetSnap(defect::DefectPanel& p) {
  dropSnapDirs(p, "");
  defect::snapSource fresh;
  fresh.path = std::move(p.snapSrc.path);
  fresh.pathAuto = p.snapSrc.pathAuto;
  p.snapSrc = std::move(fresh);
}

}  // namespace quev::app::studio
