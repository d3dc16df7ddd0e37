// Capture fetches: what comes from the cache, the folder, the camera program or is rendered
// here, and what a failure leaves behind.
#include "app/studio/capture_source.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/studio/studio_fixture_test.hpp"
#include "common/temp_dir.hpp"
#include "config/config.hpp"
#include "model/model.hpp"
#include "model/ref.hpp"
#include "refgen.hpp"
#include "snap/capture.hpp"
#include "snap/image.hpp"

namespace quev::app::studio {
namespace {

namespace fs = std::filesystem;
using testing::BusyRecipe;
using testing::LitScene;
using testing::MetaOf;

std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream f(p);
  for (std::string l; std::getline(f, l);) out.push_back(l);
  return out;
}

class SnapFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp());
    if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old;
    ::setenv("TMPDIR", tmp().c_str(), 1);
    scene_ = LitScene();
    meta_ = MetaOf(*scene_, BusyRecipe(*scene_));
  }
  void TearDown() override {
    if (oldTmp_) ::setenv("TMPDIR", oldTmp_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  fs::path tmp() const { return dir_.path() / "tmp"; }
  bool SnapLeft() const {
    for (const auto& e : fs::directory_iterator(tmp()))
      if (e.path().filename().string().starts_with("quev-snap-")) return true;
    return false;
  }
  // A capture folder of red test and good frames of that size, from this test's own renders.
  fs::path Capture(const std::string& name, int64_t w, int64_t h) {
    const fs::path d = dir_.path() / name;
    fs::create_directories(d);
    snap::Meta m = meta_;
    m.Images.clear();
    m.Width = w;
    m.Height = h;
    for (const char* kind : {"test", "good"}) {
      snap::Frame f{w, h, common::Bytes(static_cast<size_t>(w * h), uint8_t(kind[0]))};
      EXPECT_TRUE(snap::WriteImage(d, m, "red", kind, f));
    }
    auto st = snap::WriteMeta(d / "snap.json", m);
    EXPECT_TRUE(st) << st.error().Message();
    return d;
  }
  // A camera that records its arguments and its input, then runs body.
  std::string Camera(const std::string& body) {
    const fs::path p = dir_.path() / "camera";
    std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> " << (dir_.path() / "argv").string()
                     << "; done\ncp \"$2\" " << (dir_.path() / "received.json").string() << "\n"
                     << body << "\n";
    fs::permissions(p, fs::perms(0755));
    return p.string();
  }

  common::TempDir dir_{"quev-fetch"};
  std::optional<std::string> oldTmp_;
  std::shared_ptr<const model::Scene> scene_;
  snap::Meta meta_;
};

TEST_F(SnapFetch, HeldAndListedFramesNeedNoRun) {
  const fs::path right = Capture("right", 64, 48), small = Capture("small", 32, 32);
  auto cached = std::make_shared<const core::GrayImage>(64, 48);
  const std::string cam = Camera("exit 0");
  snap::Meta listed = snap::ReadMeta(right)->Meta;
  snap::Meta listedSmall = snap::ReadMeta(small)->Meta;

  auto held = snapFetch(cam, scene_, "", &meta_, {{{0, "test"}, cached}}, "", 0, false, 64, 48);
  ASSERT_TRUE(held) << held.error().Message();
  EXPECT_EQ(held->test, cached);
  EXPECT_TRUE(held->add.empty());
  EXPECT_FALSE(held->rendered);

  auto read = snapFetch(cam, scene_, right.string(), &listed, {}, "", 0, true, 64, 48);
  ASSERT_TRUE(read) << read.error().Message();
  EXPECT_EQ(read->add.size(), 2u);
  EXPECT_EQ(read->good->Data[0], uint8_t('g'));
  EXPECT_FALSE(fs::exists(dir_.path() / "argv"));

  auto wrong = snapFetch(cam, scene_, small.string(), &listedSmall, {}, "", 0, false, 64, 48);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().Message(), "snap: image red is 32x32, want 64x48");
  EXPECT_FALSE(SnapLeft());
}

TEST_F(SnapFetch, AMissingGoodFrameRunsTheCameraForTheChannelWithGood) {
  const fs::path out = Capture("rendered", 64, 48);
  // The studio's description names files this machine does not have.
  snap::Meta foreign = meta_;
  foreign.Model.Metal = "/nonexistent/metal.tif";
  auto s = std::make_shared<model::Scene>(*scene_);
  s->Info.Metal = "/machine/FM1/PCB-A/metal.tif";
  auto cached = std::make_shared<const core::GrayImage>(64, 48);
  const std::string cam = Camera("cp " + (out / "*").string() + " \"$4\"");
  auto got = snapFetch(cam, s, "", &foreign, {{{0, "test"}, cached}}, "", 0, true, 64, 48);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_TRUE(got->rendered);
  EXPECT_EQ(got->test, cached);
  ASSERT_EQ(got->add.size(), 1u);
  EXPECT_EQ(got->add.begin()->first, (defect::snapKey{0, "good"}));
  EXPECT_TRUE(fs::path(got->workDir).filename().string().starts_with("quev-snap-"));
  EXPECT_EQ(fs::path(got->workDir).parent_path(), tmp());
  std::vector<std::string> argv = Lines(dir_.path() / "argv");
  ASSERT_EQ(argv.size(), 9u);
  EXPECT_EQ(argv[1], (fs::path(got->workDir) / "snap.json").string());
  argv[1] = argv[3] = "";
  EXPECT_EQ(argv, (std::vector<std::string>{"-in", "", "-out", "", "-mode", "image", "-channels", "red", "-good"}));
  auto received = snap::ReadMeta(dir_.path() / "received.json");
  ASSERT_TRUE(received);
  EXPECT_EQ(received->Meta.Model.Metal, "/machine/FM1/PCB-A/metal.tif");
  fs::remove_all(got->workDir);
}

TEST_F(SnapFetch, WithoutTheCameraFramesAreRenderedHereOrNotAtAll) {
  auto here = snapFetch("", scene_, "", &meta_, {}, "/kept", 1, true, 64, 48);
  ASSERT_TRUE(here) << here.error().Message();
  EXPECT_FALSE(here->rendered);
  EXPECT_EQ(here->workDir, "/kept");
  EXPECT_EQ(here->add.size(), 2u);
  auto want = localFrames(scene_, &meta_, 1, {"test"});
  EXPECT_EQ(here->test->Data, want->at({1, "test"})->Data);

  for (auto scene : {std::shared_ptr<const model::Scene>(), scene_}) {
    auto none = snapFetch("", scene, "", scene ? nullptr : &meta_, {}, "", 0, false, 64, 48);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().Message(), "snap: camera program not found");
  }
}

TEST_F(SnapFetch, ACameraThatFailsLeavesNoWorkFolder) {
  const fs::path small = Capture("small", 32, 32), right = Capture("right", 64, 48);
  struct Case {
    const char* name;
    std::string body;
    std::string want;
  } cases[] = {
      {"exit 3", "echo broken; exit 3", "camera: exit status 3: broken"},
      // Only the description handed in lies there, without images.
      {"nothing written", "exit 0", "snap: no image entry for channel \"red\" kind \"test\""},
      {"listed but not written", "cp " + (right / "snap.json").string() + " \"$4\"", "red.png"},
      {"wrong size", "cp " + (small / "*").string() + " \"$4\"", "snap: image red is 32x32, want 64x48"},
      {"picture unlike its entry",
       "cp " + (right / "*").string() + " \"$4\"; cp " + (small / "red.png").string() + " \"$4\"/red.png",
       "snap: image \"red.png\" is 32x32, want 64x48"},
  };
  for (const auto& c : cases) {
    auto got = snapFetch(Camera(c.body), scene_, "", &meta_, {}, "", 0, false, 64, 48);
    ASSERT_FALSE(got) << c.name;
    EXPECT_NE(got.error().Message().find(c.want), std::string::npos) << c.name << ": " << got.error().Message();
    EXPECT_FALSE(SnapLeft()) << c.name;
  }
}

TEST_F(SnapFetch, TheCameraProgramRendersWhatIsRenderedHereFromThisMachinesModel) {
  mkref::Options opt;
  opt.Out = (dir_.path() / "machine").string();
  opt.size = mkref::Size::Tiny;
  ASSERT_TRUE(mkref::Generate(opt));
  const config::Config cfg = config::Default(opt.Out);
  auto scene = model::LoadScene(model::ScanMachine(cfg, cfg.Machines[0]).at(0)).value();
  // A description from another machine: its layer paths do not exist here.
  snap::Meta meta = MetaOf(*scene, BusyRecipe(*scene));
  meta.Model.Metal = "/nonexistent/metal.tif";
  meta.Model.SR = meta.Model.Open = meta.Model.Median = "/nonexistent/layer.tif";
  auto got = snapFetch(QUEV_CAMERA_BIN, scene, "", &meta, {}, "", 0, true, scene->W, scene->H);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_TRUE(got->rendered);
  EXPECT_EQ(got->meta->Model, model::Ref(scene->Info));
  auto here = localFrames(scene, &meta, 0, {"test", "good"});
  ASSERT_TRUE(here);
  EXPECT_EQ(got->test->Data, here->at({0, "test"})->Data);
  EXPECT_EQ(got->good->Data, here->at({0, "good"})->Data);
  fs::remove_all(got->workDir);
}

TEST(CaptureSource, RecipeKeysDifferExactlyWhenRecipesDo) {
  auto scene = LitScene();
  const snap::Recipe a = BusyRecipe(*scene), b = BusyRecipe(*scene, false);
  EXPECT_EQ(recipeKey(a), recipeKey(BusyRecipe(*scene)));
  EXPECT_NE(recipeKey(a), recipeKey(b));
  EXPECT_TRUE(recipeKey(a).starts_with("{\"product\":")) << recipeKey(a);
  EXPECT_EQ(recipeKey(a).find('\n'), std::string::npos);
}

TEST(CaptureSource, FrameToGrayKeepsThePixelBuffer) {
  snap::Frame f{4, 2, common::Bytes(8, uint8_t(9))};
  const uint8_t* pix = f.Pix.data();
  auto g = frameToGray(std::move(f));
  EXPECT_EQ(g->Data.data(), pix);
  EXPECT_EQ(g->Width, 4);
}

}  // namespace
}  // namespace quev::app::studio
