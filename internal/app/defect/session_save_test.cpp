// Saving the teaching session: the three image routes, the parameter file last, the folder, and
// a failed write that must leave an earlier session readable.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/defect/defect_fixture_test.hpp"
#include "app/defect/session_files.hpp"
#include "camera/fixture_test.hpp"
#include "common/temp_dir.hpp"
#include "snap/capture.hpp"
#include "snap/image.hpp"

namespace quev::app::defect {
namespace {

namespace fs = std::filesystem;
using testing::CountingPanel;
using testing::DefectTest;
using testing::MakeScene;

using imgPtr = std::shared_ptr<const core::GrayImage>;

const std::vector<std::string> kSix = {"blue-good.png", "blue.png", "green-good.png", "green.png", "red-good.png", "red.png"};

imgPtr Flat(uint8_t v, int64_t w = 100, int64_t h = 100) {
  return std::make_shared<const core::GrayImage>(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h), v));
}

// Frames of every channel and kind, each of its own grey.
frameTable SixFrames(uint8_t base) {
  frameTable t;
  for (int ch = 0; ch < 3; ++ch) {
    t[{ch, "test"}] = Flat(static_cast<uint8_t>(base + 2 * ch));
    t[{ch, "good"}] = Flat(static_cast<uint8_t>(base + 2 * ch + 1));
  }
  return t;
}

// A studio that hands out the frames it holds and counts the fetches; the camera program is
// the one given.
struct SavingStudio : studioServices {
  common::Result<snapFetchResult> liveFetch(link::Client*, uint64_t, const frameTable& cache, int ch, bool, bool,
                                            int64_t, int64_t) override {
    ++fetches;
    snapFetchResult r;
    r.test = cache.contains({ch, "test"}) ? cache.at({ch, "test"}) : served.at({ch, "test"});
    r.good = cache.contains({ch, "good"}) ? cache.at({ch, "good"}) : served.at({ch, "good"});
    return r;
  }
  std::string findCameraExe() override { return exe; }
  frameTable served = SixFrames(100);
  std::string exe;
  int fetches = 0;
};

std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Every image the folder's description lists reads back with its digest; their digests.
std::map<std::string, std::string> Readable(const fs::path& dir) {
  std::map<std::string, std::string> out;
  auto m = snap::ReadMeta(dir);
  EXPECT_TRUE(m) << m.error().Message();
  if (!m) return out;
  for (const auto& e : m->Meta.Images) {
    auto f = snap::ReadImage(dir, m->Meta, e.Channel, e.Kind);
    EXPECT_TRUE(f) << e.File << ": " << f.error().Message();
    out[e.File] = e.SHA256;
  }
  return out;
}

class SessionSaveTest : public DefectTest {
 protected:
  CountingPanel& Page(std::shared_ptr<const model::Scene> scene, const fs::path& dir) {
    CountingPanel& p = Make("teach", std::move(scene), studio);
    p.snapSrc.path = dir.string();
    p.inspMsg = {"defect.params.saved", "x", false};
    return p;
  }
  std::string Line(const CountingPanel& p) const {
    return p.snapSrc.msgKey.empty() ? "" : T(p.snapSrc.msgKey, "msg", p.snapSrc.msgText);
  }

  std::shared_ptr<SavingStudio> studio = std::make_shared<SavingStudio>();
  common::TempDir dir_{"quev-session"};
  common::ScopedEnv cameraExe_{kCameraExeEnv, std::nullopt};
};

TEST_F(SessionSaveTest, ARenderedSessionIsTheSameByEitherRoute) {
  auto scene = camera::testing::Sample::Get().Scene();
  ASSERT_TRUE(scene);
  struct Case {
    const char* name;
    bool camera;
  } cases[] = {{"in the program", false}, {"camera program", true}};
  std::vector<std::map<std::string, std::string>> digests;
  for (const auto& c : cases) {
    const fs::path dir = dir_.path() / c.name / "new";
    std::vector<std::string> want = kSix;
    want.push_back("inspect.json");
    want.push_back("snap.json");
    if (c.camera) {
      cameraExe_.Set(QUEV_CAMERA_BIN);
      studio = nullptr;  // the page's own lookup finds it
    } else {
      // An older compressed description would be read before the new one.
      fs::create_directories(dir);
      std::ofstream(dir / "snap.json.gz") << "old";
    }
    CountingPanel& p = Page(scene, dir);
    p.requestSaveSession();
    app->Jobs.Poll();
    EXPECT_EQ(Line(p), "Saved to: " + dir.string()) << c.name;
    EXPECT_FALSE(p.snapSrc.msgErr) << c.name;
    EXPECT_EQ(p.inspMsg.key, "") << c.name;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Files(dir), want) << c.name;
    digests.push_back(Readable(dir));
    EXPECT_EQ(digests.back().size(), 6u) << c.name;
    auto params = inspect::ReadParamsFile(dir);
    ASSERT_TRUE(params) << params.error().Message();
    EXPECT_EQ(params->Model, "FM1/PCB-A");
  }
  EXPECT_EQ(digests[0], digests[1]) << "the same pixels as the camera program writes";
}

TEST_F(SessionSaveTest, ALiveSceneIsWrittenFromItsFramesAndFetchesOnlyWhatIsMissing) {
  struct Case {
    const char* name;
    frameTable cached;
    bool client;
    std::string line;
    int fetches;
  } cases[] = {
      {"six cached", SixFrames(10), false, "Saved to: ", 0},
      {"none cached", {}, true, "Saved to: ", 3},
      {"none cached, no client", {}, false, "Save failed: not connected to the camera studio", 0},
  };
  int token = 0;
  // Never used: the fake studio only checks that there is one.
  const std::shared_ptr<link::Client> client(reinterpret_cast<link::Client*>(&token), [](link::Client*) {});
  for (const auto& c : cases) {
    studio = std::make_shared<SavingStudio>();
    const fs::path dir = dir_.path() / c.name;
    fs::create_directories(dir);
    std::ofstream(dir / "snap.json.gz") << "old";
    CountingPanel& p = Page(MakeScene(100, 100), dir);
    p.snapSrc.on = p.snapSrc.live = true;
    p.snapSrc.meta = p.snapMeta();
    p.snapSrc.liveRev = 4;
    p.snapSrc.frames = c.cached;
    if (c.client) p.liveSt.client = client;
    p.requestSaveSession();
    app->Jobs.Poll();
    const bool ok = c.line == "Saved to: ";
    EXPECT_EQ(Line(p), ok ? c.line + dir.string() : c.line) << c.name;
    EXPECT_EQ(p.snapSrc.msgErr, !ok) << c.name;
    EXPECT_EQ(studio->fetches, c.fetches) << c.name;
    EXPECT_EQ(fs::exists(dir / "snap.json"), ok) << c.name;
    EXPECT_EQ(fs::exists(dir / "inspect.json"), ok) << c.name;
    EXPECT_EQ(fs::exists(dir / "snap.json.gz"), !ok) << c.name;
    if (!ok) {
      EXPECT_EQ(app->hint, "Error: not connected to the camera studio") << c.name;
      EXPECT_EQ(p.inspMsg.key, "defect.params.saved") << c.name;
      continue;
    }
    EXPECT_EQ(Readable(dir).size(), 6u) << c.name;
    auto m = snap::ReadMeta(dir);
    ASSERT_TRUE(m);
    auto red = snap::ReadImage(dir, m->Meta, "red", "good");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->Pix[0], c.cached.empty() ? 101 : 11) << c.name;
  }
}

TEST_F(SessionSaveTest, AHandLoadedImageSavesOnlyTheParameters) {
  const fs::path dir = dir_.path() / "made";
  CountingPanel& p = Page(MakeScene(100, 100), dir);
  p.user = {Flat(5), "/pics/a.png", "/pics"};
  p.snapSrc.on = p.snapSrc.live = true;
  p.snapSrc.meta = p.snapMeta();
  p.snapSrc.frames = SixFrames(10);
  p.requestSaveSession();
  app->Jobs.Poll();
  EXPECT_EQ(Line(p), "Saved the inspection parameters (inspect.json) to: " + dir.string() +
                         "; the loaded image itself is not saved.");
  EXPECT_EQ(Files(dir), std::vector<std::string>{"inspect.json"});
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms(0755)) << "made for the save";
  EXPECT_EQ(studio->fetches, 0);
}

TEST_F(SessionSaveTest, AFailedWriteLeavesTheEarlierSessionReadable) {
  const std::string dir = (dir_.path() / "s").string();
  SavingStudio svc;
  auto meta = snap::Meta{};
  CountingPanel& p = Page(MakeScene(100, 100), dir);
  meta = p.snapMeta();
  auto first = saveLive(svc, dir, nullptr, 1, meta, SixFrames(10), 100, 100);
  ASSERT_TRUE(first) << first.error().Message();
  const auto before = Readable(dir);

  // The fourth of six images cannot be put in place: three are replaced by then.
  static int renames = 0;
  renames = 0;
  auto failing = [](const char* from, const char* to) -> int {
    if (++renames == 4) {
      errno = EIO;
      return -1;
    }
    return std::rename(from, to);
  };
  camera::Result second{meta, {}};
  second.Meta.Images.clear();
  for (const auto& [k, img] : SixFrames(50)) second.Frames[{snap::ChannelName(k.channel), k.kind}] = snap::Frame::FromGray(*img);
  auto written = writeCapture(dir, second, failing);
  ASSERT_FALSE(written);
  EXPECT_EQ(Readable(dir), before);
  auto m = snap::ReadMeta(dir);
  ASSERT_TRUE(m);
  for (const auto& e : m->Meta.Images) {
    auto f = snap::ReadImage(dir, m->Meta, e.Channel, e.Kind);
    ASSERT_TRUE(f);
    EXPECT_LT(f->Pix[0], 50) << e.File << " is still the earlier image";
  }
  std::vector<std::string> want = kSix;
  want.push_back("snap.json");
  EXPECT_EQ(Files(dir), want) << "no temporary or backup file stays";
}

}  // namespace
}  // namespace quev::app::defect
