// A synthetic board model, an engine that counts its calls, a capture studio that hands out
// frames, and a real defect page on a synchronous job runner.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/defect/defect_fixture_test.hpp"
#include "app/defect/defect_panel.hpp"
#include "core/material.hpp"
#include "core/product.hpp"
#include "golden/derived.hpp"
#include "golden/mask.hpp"
#include "refgen.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::defect::testing {

// The model of a generated board, with its boxes as the machine's.
inline std::shared_ptr<const model::Scene> BoardScene(int64_t w, int64_t h, uint32_t seed) {
  mkref::Board b = mkref::MakeBoard(w, h, seed);
  auto map = core::BuildMaterialMap(b.Metal, b.SR, b.Open, core::kDefaultLayerThreshold);
  auto light = core::NewLightScene(b.Median, *map);
  auto s = std::make_shared<model::Scene>();
  s->Product = core::DefaultProductOptions();
  core::ApplyProductVariation(*light, s->Product);
  s->W = w;
  s->H = h;
  s->Median = std::move(b.Median);
  s->Material = std::move(*map);
  s->Light = std::move(*light);
  s->MachineRois = std::move(b.Boxes);
  return s;
}

// Calls of one kind of engine operation.
struct Calls {
  int pair = 0, channel = 0, painted = 0, design = 0, align = 0, good = 0, learn = 0, inspect = 0, pack = 0;
  bool operator==(const Calls&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Calls& c) {
  return o << "{pair " << c.pair << ", channel " << c.channel << ", painted " << c.painted << ", design " << c.design
           << ", align " << c.align << ", good " << c.good << ", learn " << c.learn << ", inspect " << c.inspect
           << ", pack " << c.pack << "}";
}

// Forwards every call to the engine and counts it; a few hooks look at or replace a call.
class CountingEngine : public runEngine {
 public:
  core::DefectPair RenderPair(const core::LightScene& s, const core::LightSetting& l, int ch,
                              const std::vector<core::SceneStroke>& ss, const std::vector<core::DefectStroke>& ds,
                              const core::SensorNoise& n, const core::WarpParams& w) override {
    ++n_.pair;
    return runEngine::RenderPair(s, l, ch, ss, ds, n, w);
  }
  core::GrayImage RenderChannel(const core::LightScene& s, const core::LightSetting& l, int ch) override {
    ++n_.channel;
    return runEngine::RenderChannel(s, l, ch);
  }
  common::Result<core::GrayImage> PaintedTemplate(const std::vector<uint8_t>& c, const core::GrayImage& d,
                                                  int64_t sc) override {
    ++n_.painted;
    return runEngine::PaintedTemplate(c, d, sc);
  }
  common::Result<core::GrayImage> DesignTemplate(const std::vector<uint8_t>& m, const core::GrayImage& d,
                                                 int64_t sc) override {
    ++n_.design;
    return runEngine::DesignTemplate(m, d, sc);
  }
  common::Result<core::CaptureAlignment> AlignCapture(const core::GrayImage& t, const core::GrayImage& c,
                                                      const std::vector<core::AlignRoi>& r, int64_t sc,
                                                      const core::AlignConfig& cfg) override {
    ++n_.align;
    return runEngine::AlignCapture(t, c, r, sc, cfg);
  }
  core::GrayImage GoodSample(const core::LightScene& s, const core::LightSetting& l, int ch,
                             const core::SensorNoise& n) override {
    ++n_.good;
    goodSeed = n.Seed;
    return runEngine::GoodSample(s, l, ch, n);
  }
  common::Result<inspect::Params> Learn(const inspect::ImageView& img, const inspect::RegionsView& reg,
                                        const inspect::Params& p, double k) override {
    ++n_.learn;
    learnPix = img.Pix.data();
    learnSkip = reg.Skip.size();
    return runEngine::Learn(img, reg, p, k);
  }
  common::Result<inspect::Report> Inspect(const inspect::ImageView& img, const inspect::RegionsView& reg,
                                          const inspect::Params& p) override {
    ++n_.inspect;
    if (throwInspect) throw std::runtime_error("boom");
    return runEngine::Inspect(img, reg, p);
  }
  common::Result<inspect::ProbeReport> Probe(const inspect::ImageView& img, const inspect::Rect& box,
                                             const inspect::RegionsView& reg, const inspect::Params& p,
                                             const inspect::Report& rep) override {
    probeBox = box;
    return runEngine::Probe(img, box, reg, p, rep);
  }
  ui::RGBABuffer PackGray(const core::GrayImage& img) override {
    ++n_.pack;
    packed = &img;
    return runEngine::PackGray(img);
  }
  ui::RGBABuffer PackSignedDiff(const core::GrayImage& a, const core::GrayImage& b) override {
    ++n_.pack;
    packed = &b;
    return runEngine::PackSignedDiff(a, b);
  }
  ui::RGBABuffer PackTint(const core::GrayImage& img, const tintSpec& t) override {
    ++n_.pack;
    ++tinted;
    packed = &img;
    return runEngine::PackTint(img, t);
  }

  // The calls since the last Take.
  Calls Take() {
    Calls c = n_;
    n_ = {};
    return c;
  }

  bool throwInspect = false;
  uint32_t goodSeed = 0;
  const uint8_t* learnPix = nullptr;
  size_t learnSkip = 0;
  std::optional<inspect::Rect> probeBox;
  const core::GrayImage* packed = nullptr;
  int tinted = 0;

 private:
  Calls n_;
};

// A capture studio whose fetches hand out the frames the test gives it.
class FakeStudio : public studioServices {
 public:
  common::Result<snapFetchResult> liveFetch(link::Client*, uint64_t rev, const frameTable&, int, bool wantGood,
                                            bool wantGolden, int64_t, int64_t) override {
    ++liveFetches;
    if (!fail.empty()) return common::Fail(common::Error(fail));
    snapFetchResult r;
    r.test = test;
    if (wantGood) r.good = good;
    if (wantGolden) r.golden = golden;
    r.add[{0, "test"}] = test;
    fetchedRev = rev;
    return r;
  }
  common::Result<snapFetchResult> snapFetch(const std::string&, const std::shared_ptr<const model::Scene>&,
                                            const std::string&, const snap::Meta*, const frameTable&,
                                            const std::string&, int, bool wantGood, int64_t, int64_t) override {
    if (!fail.empty()) return common::Fail(common::Error(fail));
    snapFetchResult r;
    r.test = test;
    if (wantGood) r.good = good;
    r.workDir = workDir;
    r.add[{0, "test"}] = test;
    return r;
  }
  void liveFetchFailed(DefectPanel&, const std::string& sess, uint64_t rev, const common::Error& err) override {
    failed.push_back(sess + "@" + std::to_string(rev) + ": " + err.Message());
  }

  std::shared_ptr<const core::GrayImage> test, good, golden;
  std::string fail, workDir;
  std::vector<std::string> failed;
  int liveFetches = 0;
  uint64_t fetchedRev = 0;
};

// A board that is ready and holds the model's own materials as its derived data.
inline std::shared_ptr<const gb::goldenDerived> DerivedOf(const model::Scene& s) {
  auto d = std::make_shared<gb::goldenDerived>();
  d->rev = 1;
  d->material = s.Material;
  d->classes = std::make_shared<const std::vector<uint8_t>>(s.Material);
  d->metalInspect = std::make_shared<const quev::golden::Mask>(
      quev::golden::MaskFromMaterial(s.Material, s.W, s.H, core::kMaterialMetal));
  d->sr = std::make_shared<const quev::golden::Mask>(quev::golden::MaskFromMaterial(s.Material, s.W, s.H, core::kMaterialSR));
  d->metalPx = d->metalInspect->Count();
  d->srPx = d->sr->Count();
  return d;
}

// A live scene of the studio, and a capture folder, each with a description.
inline snapSource LiveSource(std::string sess, uint64_t rev) {
  snapSource s;
  s.on = s.live = true;
  s.meta = snap::Meta{};
  s.liveSess = std::move(sess);
  s.liveRev = rev;
  return s;
}

inline snapSource FolderSource(std::string dir, snap::Meta meta = {}) {
  snapSource s;
  s.on = true;
  s.meta = std::move(meta);
  s.srcDir = std::move(dir);
  return s;
}

// The shell set up as for the page tests, with the real page instead of the counting one.
class RunTest : public DefectTest {
 protected:
  static std::shared_ptr<const model::Scene> Model() {
    // Its first two boxes match well above the minimum correlation in every channel.
    static const auto scene = BoardScene(mkref::kSmallWidth, mkref::kSmallHeight, 3);
    return scene;
  }

  void TearDown() override {
    real.reset();
    DefectTest::TearDown();
  }

  // The real page, shown, in the profile; in teach the flow holds the model's first two boxes.
  DefectPanel& Make(const std::string& profile = "teach", bool arm = true,
                    Jobs::Mode mode = Jobs::Mode::Synchronous) {
    app = NewApp(std::nullopt, "", "light", profile, mode);
    app->Scene = Model();
    studio = std::make_shared<FakeStudio>();
    real = std::make_unique<DefectPanel>(*app, profile == "teach" ? defectModeInspect : defectModeSynth, studio);
    engine = std::make_shared<CountingEngine>();
    real->eng = engine;
    real->active = true;
    app->allPanels.push_back(real.get());
    if (profile != "teach") app->align.reset();
    if (app->align) {
      app->align->modelLoaded(app->Scene);
      const auto& boxes = app->Scene->MachineRois;
      app->align->SetRois({boxes[0], boxes[1]});
      const bool armed = !arm || app->align->Arm();
      EXPECT_TRUE(armed);
    }
    return *real;
  }
  FakeBoard& Board(bool empty = false) {
    auto b = std::make_unique<FakeBoard>();
    FakeBoard& ref = *b;
    b->scene = app->Scene;
    b->empty = empty;
    b->derived = DerivedOf(*app->Scene);
    app->golden = std::move(b);
    return ref;
  }
  // The keys of the jobs applied, in order, until none is left.
  std::vector<std::string> Poll() {
    std::vector<std::string> keys;
    for (const auto& t : app->Jobs.Poll()) keys.push_back(t.Key);
    return keys;
  }
  // A rendered capture of the model's red channel.
  std::shared_ptr<const core::GrayImage> Capture(const core::WarpParams& warp, uint32_t seed = 1) {
    auto pair = core::RenderDefectPairWarped(app->Scene->Light, core::DefaultCaptureLight(), 0, {}, {},
                                             core::SensorNoise{1, 0, seed}, warp);
    return std::make_shared<const core::GrayImage>(std::move(pair.Test));
  }

  std::unique_ptr<DefectPanel> real;
  std::shared_ptr<CountingEngine> engine;
  std::shared_ptr<FakeStudio> studio;
};

}  // namespace quev::app::defect::testing
