// The studio's output, warp and scenario steps on the real synthesis page of the small sample,
// headless with synchronous jobs and the camera program of this tree or fake ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/defect/session_files.hpp"
#include "app/selftest/steps_fixture_test.hpp"
#include "snap/capture.hpp"
#include "snap/scenario_xml.hpp"

namespace quev::app::selftest {
namespace {

namespace fs = std::filesystem;
using StudioStepsTest = StepsTest;

const std::set<std::string> kStudio = {"load", "studio-save", "studio-warp", "studio-warp-reset", "studio-scenario"};

TEST_F(StudioStepsTest, StudioStepsPassAndWriteTheirFolders) {
  ScopedEnv camera(defect::kCameraExeEnv, QUEV_CAMERA_BIN);
  Selftest& st = Start<mkref::Size::Small>(kStudio, "", "studio");
  ASSERT_EQ(st.steps.size(), kStudio.size());
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  const auto& r = st.results;
  EXPECT_EQ(r["studio-save"]["images"], 2);
  EXPECT_GT(r["studio-save"]["defects"].get<size_t>(), 0u);
  EXPECT_EQ(r["studio-warp"]["warp"],
            "dx=40.0 dy=25.0 rot=1.50° scale=1.010 shear=(0.000,0.000) tilt=(0.010,0.006) bend=6.0@1500");
  EXPECT_FALSE(r["studio-warp-reset"].contains("pass"));
  EXPECT_GT(r["studio-scenario"]["bytes"].get<int64_t>(), 0);
  EXPECT_TRUE(Page().warp.GeometryIdentity());

  auto capture = snap::ReadMeta(out.path() / "studio-capture");
  ASSERT_TRUE(capture) << capture.error().Message();
  EXPECT_TRUE(capture->Meta.FindImage("red", "test"));
  EXPECT_TRUE(capture->Meta.FindImage("red", "good"));
  EXPECT_FALSE(capture->Meta.FindImage("green", "test"));
  auto scenario = snap::ReadScenario(out.path() / "studio-scenario" / "scenario.xml");
  ASSERT_TRUE(scenario) << scenario.error().Message();
  EXPECT_EQ(scenario->Strokes.size(), Page().strokes.size());
  // The camera runs' work folders went with their saves.
  for (const auto& e : fs::directory_iterator(out.path()))
    EXPECT_FALSE(e.path().filename().string().starts_with("quev-")) << e.path();

  // The warp check on the unwarped capture, then on one warped otherwise.
  const selftestStep warp = *std::find_if(st.steps.begin(), st.steps.end(), [](auto& s) { return s.name == "studio-warp"; });
  const std::string plain = (out.path() / "studio-capture").string();
  EXPECT_EQ(Recorded(warp, [&](DefectPanel& p) { p.studio.dir = plain; }),
            std::vector<std::string>{"studio-warp: studio-warp: capture description carries warp <nil>"});
  auto m = snap::ReadMeta(out.path() / "studio-warp-capture");
  ASSERT_TRUE(m);
  m->Meta.Recipe.Warp->Tx = 41.5;
  ASSERT_TRUE(snap::WriteMeta(out.path() / "studio-warp-capture" / "snap.json", m->Meta));
  EXPECT_EQ(Recorded(warp, [&](DefectPanel& p) { p.studio.dir = (out.path() / "studio-warp-capture").string(); }),
            std::vector<std::string>{"studio-warp: studio-warp: capture description carries warp {Tx:41.5 Ty:25 "
                                     "ThetaDeg:1.5 Scale:1.01 ShearX:0 ShearY:0 TiltX:0.01 TiltY:0.006 "
                                     "BendAmplitude:6 BendWavelength:1500}"});
}

TEST_F(StudioStepsTest, ChecksNameTheirFaults) {
  common::TempDir bin("quev-fake-camera");
  // The good image replaced by the warped test image, its pixel digest with it.
  const fs::path warpedGood = FakeCamera(bin.path(), "warped-good",
                                        kCameraOutArg + std::string(QUEV_CAMERA_BIN) + R"sh( "$@" || exit $?
sha() { grep -A3 "\"file\": \"$1\"" "$out/snap.json" | sed -n 's/.*"sha256": "\([0-9a-f]*\)".*/\1/p'; }
old=$(sha red-good.png); new=$(sha red.png)
cp "$out/red.png" "$out/red-good.png"; sed -i "s/$old/$new/" "$out/snap.json")sh");
  const fs::path failing = FakeCamera(bin.path(), "failing", "echo broken >&2\nexit 1");
  {
    ScopedEnv camera(defect::kCameraExeEnv, warpedGood.c_str());
    Selftest& st = Start<mkref::Size::Small>({"load", "studio-warp"}, "", "studio");
    Run();
    EXPECT_EQ(st.errors, std::vector<std::string>{"studio-warp: studio-warp: the good sample moved with the warp"});
  }
  {
    ScopedEnv camera(defect::kCameraExeEnv, failing.c_str());
    Selftest& st = Start<mkref::Size::Small>({"load", "studio-save"}, "", "studio");
    Run();
    ASSERT_EQ(st.errors.size(), 1u);
    EXPECT_TRUE(st.errors[0].starts_with("studio-save: studio-save: studio.out.error camera: exit status 1: broken"))
        << st.errors[0];
  }
  {
    // A capture that also holds the green test image: everything else matches.
    ScopedEnv camera(defect::kCameraExeEnv, QUEV_CAMERA_BIN);
    Selftest& st = Start<mkref::Size::Small>({"load", "studio-save"}, "", "studio");
    st.steps.back().enter = [dir = (out.path() / "studio-capture").string()](App& a) {
      DefectPanel& p = *defectPage(a);
      p.studio.chInit = true;
      p.studio.channels = {true, true, false};
      p.studio.good = true;
      p.studio.recipe = false;
      p.studio.dir = dir;
      p.requestSaveCapture();
    };
    Run();
    EXPECT_EQ(st.errors, std::vector<std::string>{"studio-save: studio-save: green test image was written"});
  }
  {
    // A load that drops the disabled flag.
    Selftest& st = Start<mkref::Size::Small>({"load", "studio-scenario"}, "", "studio");
    selftestStep& s = st.steps.back();
    s.enter = [e = s.enter](App& a) {
      e(a);
      if (DefectPanel* p = defectPage(a); p && !p->strokes.empty()) p->strokes.front().enabled = true;
    };
    Run();
    EXPECT_EQ(st.errors,
              std::vector<std::string>{"studio-scenario: studio-scenario: the disabled stroke came back enabled"});
  }
}

}  // namespace
}  // namespace quev::app::selftest
