// The capture-source steps on the real defect page of the small sample, headless with synchronous
// jobs and the camera program of this tree or fake ones: a clean walk whose folders all go
// again, then each check on a built state with the line the driver records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/defect/session_files.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/steps_fixture_test.hpp"
#include "app/studio/services.hpp"
#include "core/stroke_geometry.hpp"

namespace quev::app::selftest {
namespace {

namespace fs = std::filesystem;
using CaptureStepsTest = StepsTest;

const std::set<std::string> kCapture = {"load",        "teach-legacy", "snap-camera", "snap-stale",
                                        "snap-resnap", "snap-channel", "snap-load",   "snap-off"};

// Folders below dir whose names start with prefix.
int FoldersNamed(const fs::path& dir, std::string_view prefix) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_directory() && e.path().filename().string().starts_with(prefix)) ++n;
  return n;
}

// The links and studio as the program has them, with one answer or step changed.
class changedServices : public studio::studioLink {
 public:
  std::function<bool(defect::DefectPanel&, bool)> stale;
  bool keepFolders = false;
  bool snapStale(defect::DefectPanel& p) override {
    const bool s = studioLink::snapStale(p);
    return stale ? stale(p, s) : s;
  }
  void resetSnap(defect::DefectPanel& p) override {
    if (!keepFolders) studioLink::resetSnap(p);
  }
};

TEST_F(CaptureStepsTest, CaptureStepsPassAndLeaveNoFolder) {
  ScopedEnv camera(defect::kCameraExeEnv, QUEV_CAMERA_BIN);
  Selftest& st = Start<mkref::Size::Small>(kCapture);
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  const auto& r = st.results;
  EXPECT_EQ(r["snap-camera"]["equalToSimulation"], true);
  EXPECT_GE(r["snap-camera"]["detected"].get<int64_t>(), 9);
  EXPECT_LE(r["snap-camera"]["extraDefects"].get<int64_t>(), 6);
  EXPECT_TRUE(r["snap-camera"]["dir"].get<std::string>().starts_with(out.path().string() + "/quev-snap-"))
      << r["snap-camera"]["dir"];
  EXPECT_EQ(r["snap-stale"]["stale"], true);
  EXPECT_EQ(r["snap-load"]["strokes"], 10);
  EXPECT_EQ(r["snap-off"]["cleaned"], true);
  EXPECT_EQ(FoldersNamed(out.path(), "quev-"), 0);
}

TEST_F(CaptureStepsTest, ChecksNameTheirFaults) {
  ScopedEnv camera(defect::kCameraExeEnv, QUEV_CAMERA_BIN);
  Selftest& st = Start<mkref::Size::Small>({"load", "teach-legacy", "snap-camera"});
  Run();
  ASSERT_EQ(st.errors, std::vector<std::string>{});
  // All six from one family, so that they share what the passing ones hand on.
  std::vector<selftestStep> steps = snapSteps(st);
  auto step = [&](std::string_view name) {
    return *std::find_if(steps.begin(), steps.end(), [&](const selftestStep& s) { return s.name == name; });
  };
  const std::shared_ptr<const inspect::Report> walked = Page().lastReport;

  // Boxes on the first n strokes and extra ones in the corner, far from every stroke.
  const auto report = [&](int onStrokes, int extra) {
    auto r = std::make_shared<inspect::Report>(*walked);
    r->Defects.clear();
    for (const defect::strokeEntry& e : Page().strokes) {
      if (!e.gv || onStrokes-- <= 0) continue;
      const core::StrokeBox b = core::StrokeBounds(*e.gv);
      inspect::Defect d;
      d.BBox = {static_cast<int64_t>(b.Left), static_cast<int64_t>(b.Top), 2, 2};
      r->Defects.push_back(d);
    }
    for (int i = 0; i < extra; ++i) {
      inspect::Defect d;
      d.BBox = {i * 2, 0, 1, 1};
      r->Defects.push_back(d);
    }
    return r;
  };
  const struct {
    int onStrokes, extra;
    std::string want;
  } counts[] = {
      {8, 0, "snap-camera: snap-camera: 8 auto strokes detected, want >= 9"},
      {9, 7, "snap-camera: snap-camera: 7 extra defects, want <= 6"},
      {9, 6, ""},
  };
  for (const auto& c : counts) {
    const auto errors = Recorded(step("snap-camera"), [&](DefectPanel& p) { p.lastReport = report(c.onStrokes, c.extra); });
    EXPECT_EQ(errors, c.want.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.want});
  }
  Page().lastReport = walked;
  // The studio's producer name begins the same way.
  EXPECT_EQ(Recorded(step("snap-camera"), [](DefectPanel& p) { p.snapSrc.meta->Producer = "quev-camera-studio 1"; }),
            std::vector<std::string>{});

  // A capture of a page without strokes: the edit finds nothing to change.
  selftestStep bare{"bare-snap"};
  bare.enter = [](App& a) {
    DefectPanel& p = *defectPage(a);
    p.strokes.clear();
    ++p.renderRev;
    p.requestSnap();
  };
  app->selftest = NewSelftest(*app, out.path().string(), {bare, step("snap-stale")});
  Run();
  EXPECT_EQ(app->selftest->errors,
            std::vector<std::string>{"snap-stale: snap-stale: capture not reported stale after the edit"});

  // A stale key that takes the channel in, and a reset that keeps the folders.
  auto svc = std::make_shared<changedServices>();
  const std::shared_ptr<defect::studioServices> real = Page().svc;
  Page().svc = svc;
  svc->stale = [](defect::DefectPanel& p, bool s) { return s || p.channel != 0; };
  app->selftest = NewSelftest(*app, out.path().string(), {step("snap-resnap"), step("snap-channel")});
  Run();
  EXPECT_EQ(app->selftest->errors,
            std::vector<std::string>{"snap-channel: snap-channel: channel switch reported as an edit"});
  svc->stale = {};
  svc->keepFolders = true;
  EXPECT_EQ(Recorded(step("snap-off"),
                     [](DefectPanel& p) {
                       p.channel = 0;
                       p.setSnapOff();
                     }),
            std::vector<std::string>{"snap-off: snap-off: owned folders left"});
  Page().svc = real;
  Page().resetSnap();
  EXPECT_EQ(FoldersNamed(out.path(), "quev-snap-"), 0);
}

// Bad ground under the steps: a capture folder gone before it is loaded again, an output
// "folder" that is a file. Each fails with the step's message.
TEST_F(CaptureStepsTest, VanishedFolderAndFileOutputFailTheirSteps) {
  ScopedEnv camera(defect::kCameraExeEnv, QUEV_CAMERA_BIN);
  Selftest& st = Start<mkref::Size::Small>(kCapture);
  selftestStep& load = *std::find_if(st.steps.begin(), st.steps.end(), [](auto& s) { return s.name == "snap-load"; });
  load.enter = [e = load.enter](App& a) {
    fs::remove_all(defectPage(a)->snapSrc.srcDir);
    e(a);
  };
  Run();
  ASSERT_FALSE(st.errors.empty());
  EXPECT_EQ(st.errors.front(), "snap-load: snap-load: 0 strokes, want 10");
  EXPECT_EQ(FoldersNamed(out.path(), "quev-"), 0);
  TearDown();
  SetUp();

  const fs::path file = out.path() / "plain";
  std::ofstream(file) << "x";
  Selftest& onFile = Start<mkref::Size::Small>({"load", "teach-legacy", "snap-camera"}, file.string());
  Run();
  ASSERT_FALSE(onFile.errors.empty());
  EXPECT_EQ(onFile.errors.front(), "snap-camera: snap-camera: capture not adopted");
  EXPECT_EQ(Page().snapSrc.msgText, "snap: cannot create a temporary folder");
  EXPECT_TRUE(fs::is_regular_file(file));
}

// The fake cameras: none anywhere, one that lies about its producer, one that fails. Each check
// says so, and the page's folders go at the end as ever.
TEST_F(CaptureStepsTest, FakeCamerasGiveTheStepsMessage) {
  common::TempDir bin("quev-fake-camera");
  const fs::path lying = FakeCamera(bin.path(), "lying", std::string(kCameraOutArg) + QUEV_CAMERA_BIN +
                                                              " \"$@\" || exit $?\n"
                                                              "sed -i 's/\"producer\": *\"[^\"]*\"/\"producer\": \"fake 1\"/' "
                                                              "\"$out/snap.json\"");
  const fs::path failing = FakeCamera(bin.path(), "failing", "echo broken >&2\nexit 1");
  const struct {
    const char* name;
    std::optional<std::string> exe;  // none: no camera anywhere
    std::string want;
  } cases[] = {
      {"missing", std::nullopt,
       "snap-camera: snap-camera: camera program not found (build camera next to the program)"},
      {"lying", lying.string(), "snap-camera: snap-camera: producer \"fake 1\", want quev-camera*"},
      {"failing", failing.string(), "snap-camera: snap-camera: capture not adopted"},
  };
  for (const auto& c : cases) {
    ScopedEnv camera(defect::kCameraExeEnv, c.exe ? c.exe->c_str() : nullptr);
    // Nothing on PATH either, for the missing one.
    ScopedEnv path("PATH", c.exe ? ::getenv("PATH") : "/nonexistent");
    Selftest& st = Start<mkref::Size::Small>(kCapture);
    Run();
    ASSERT_FALSE(st.errors.empty()) << c.name;
    EXPECT_EQ(st.errors.front(), c.want) << c.name;
    // The walk went on to the last step, which removes whatever the page made.
    EXPECT_TRUE(st.results.contains("snap-off")) << c.name;
    EXPECT_EQ(FoldersNamed(out.path(), "quev-"), 0) << c.name;
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace quev::app::selftest
