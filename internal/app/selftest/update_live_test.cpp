// The update-check step against its loopback release service and the live step against an
// in-process studio, on the small sample, headless, with synchronous jobs.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "access/login.hpp"
#include "app/app_fixture_test.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/frame_driver.hpp"
#include "app/selftest/step_fixture_test.hpp"
#include "app/selftest.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/live_steps.hpp"
#include "app/selftest/update_steps.hpp"
#include "app/startup/startup.hpp"
#include "app/studio/live_renderer.hpp"
#include "app/text.hpp"
#include "camera/render.hpp"
#include "common/fsio.hpp"
#include "common/scoped_env.hpp"
#include "common/temp_dir.hpp"
#include "link/server.hpp"

namespace quev::app::selftest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr version::Record kBuild{"0.1.16", "116"};

template <class P>
bool WaitFor(P pred) {
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Every file below root, relative.
std::set<std::string> Files(const fs::path& root) {
  std::set<std::string> f;
  if (!fs::exists(root)) return f;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) f.insert(fs::relative(e.path(), root).string());
  return f;
}

// The shared step walk on "load" and the given steps, in English; addr: the App dials it.
class StepTest : public testing::StepWalk<mkref::Size::Small> {
 protected:
  Selftest& Start(std::vector<selftestStep> after, const std::string& addr = "") {
    Selftest& st = StepWalk::Start("teach", {"load"});
    SetLang("en");
    if (!addr.empty()) app->StartLive(addr);
    for (auto& s : after) st.steps.push_back(std::move(s));
    return st;
  }
};

// --- update-check

class UpdateStepTest : public StepTest {
 protected:
  // Runs the step for the build; seen: what the service was asked.
  Selftest& Walk(version::Record build = kBuild, releaseTamper tamper = {}) {
    Selftest& st = Start({});
    seen.reset();
    st.steps.push_back(updateStepFor(st, build, [this, tamper](releaseService& s) {
      seen = s.seen;
      if (tamper) tamper(s);
    }));
    st.steps.back().shot = "native-update.png";
    Run();
    return st;
  }
  fs::path Package() const { return out.path() / "updates" / std::string(kSelftestFile); }
  std::shared_ptr<releaseService::counts> seen;
};

TEST_F(UpdateStepTest, FindsDownloadsAndVerifiesTheRelease) {
  (void)app::testing::SampleMachineOf<mkref::Size::Small>();  // made before the temporary folder moves
  const fs::path tmp = out.path() / "tmp";
  fs::create_directories(tmp);
  common::ScopedEnv env("TMPDIR", tmp.string());
  Selftest& st = Walk();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  const auto& r = st.results["update-check"];
  EXPECT_EQ(r["version"], "0.1.16-selftest");
  EXPECT_EQ(r["versionCode"], 117);
  EXPECT_EQ(r["bytes"], 98304);
  EXPECT_EQ(r["verified"], true);
  EXPECT_EQ(r["summary"], "Version 0.1.16-selftest is ready to install.");
  EXPECT_EQ(seen->latest, 1);
  EXPECT_EQ(seen->download, 1);
  EXPECT_EQ(seen->ranged, 0);
  auto bytes = common::ReadFile(Package(), 1 << 20);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, selftestPackage());
  EXPECT_EQ(static_cast<uint8_t>((*bytes)[300]), (7 * 300 + 1) % 256);
  // The updater is left off, the dialog asked to close; no key or manifest lies anywhere.
  EXPECT_TRUE(app->update.off);
  EXPECT_EQ(app->update.offWhy, "update.off.flag");
  EXPECT_FALSE(app->update.client);
  EXPECT_TRUE(app->update.closeReq);
  EXPECT_EQ(Files(out.path()), (std::set<std::string>{"updates/quev-teach-selftest.bin", "native-update.png", "native-metrics.json"}));

  // A second run finds the file matching and transfers nothing.
  struct stat before{};
  ASSERT_EQ(::stat(Package().c_str(), &before), 0);
  TearDown();
  SetUp();
  Selftest& again = Walk();
  EXPECT_EQ(again.errors, std::vector<std::string>{});
  EXPECT_EQ(seen->latest, 1);
  EXPECT_EQ(seen->download, 0);
  struct stat after{};
  ASSERT_EQ(::stat(Package().c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(UpdateStepTest, AWrongPartialFileIsFetchedAnew) {
  fs::create_directories(Package().parent_path());
  std::ofstream(Package().string() + ".part", std::ios::binary) << std::string(1000, 'x');
  Selftest& st = Walk();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  EXPECT_EQ(seen->ranged, 1);
  EXPECT_EQ(*common::ReadFile(Package(), 1 << 20), selftestPackage());
  EXPECT_FALSE(fs::exists(Package().string() + ".part"));
}

TEST_F(UpdateStepTest, ABuildWithoutReleaseNumberIsOfferedOne) {
  Selftest& st = Walk(version::Record{"dev", "0"});
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  EXPECT_EQ(st.results["update-check"]["versionCode"], 1);
  EXPECT_EQ(st.results["update-check"]["version"], "dev-selftest");
}

TEST_F(UpdateStepTest, TheRegisteredStepUsesThisBuild) {
  Selftest& st = Start({});
  st.steps.push_back({"update-check", {}, "native-update.png"});
  bindFamilies(st, st.steps);
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  EXPECT_EQ(st.results["update-check"]["version"], std::string(version::Current().Name) + "-selftest");
  EXPECT_EQ(st.results["update-check"]["versionCode"], version::Current().Code() + 1);
}

TEST_F(UpdateStepTest, FaultsNameTheirCause) {
  const struct {
    const char* name;
    releaseTamper tamper;
    std::function<void()> before;  // on the output folder
    std::string want;              // the whole error, or its start when it ends in "…"
  } cases[] = {
      {"no release", [](releaseService& s) { s.latestStatus = 404; }, {},
       "update-check: no offer, expected 0.1.16-selftest"},
      {"another key",
       [](releaseService& s) {
         std::array<uint8_t, 32> pub{};
         std::array<uint8_t, 64> sec{};
         crypto_sign_keypair(pub.data(), sec.data());
         ASSERT_TRUE(updater::Sign(s.manifest, sec));
       },
       {}, "update-check: check failed: updater: the signature of 0.1.16-selftest matches no pinned key…"},
      {"one changed byte", [](releaseService& s) { s.package[5000] ^= 1; }, {},
       "update-check: download failed: updater: quev-teach-selftest.bin.part did not match the manifest (size or "
       "sha256), removed"},
      {"updates is a file", {}, [this] { std::ofstream(out.path() / "updates") << "x"; },
       "update-check: download failed: …"},
  };
  for (const auto& c : cases) {
    if (c.before) c.before();
    Selftest& st = Walk(kBuild, c.tamper);
    ASSERT_EQ(st.errors.size(), 1u) << c.name;
    if (c.want.ends_with("…")) {
      EXPECT_TRUE(st.errors[0].starts_with(c.want.substr(0, c.want.size() - 3))) << c.name << ": " << st.errors[0];
    } else {
      EXPECT_EQ(st.errors[0], c.want) << c.name;
    }
    EXPECT_EQ(st.results["update-check"]["pass"], false) << c.name;
    EXPECT_TRUE(app->update.off) << c.name;
    EXPECT_FALSE(app->update.closeReq) << c.name;
    TearDown();
    fs::remove_all(out.path() / "updates");
    SetUp();
  }
}

TEST_F(UpdateStepTest, AMissingOutputFolderIsNotMade) {
  const fs::path missing = out.path() / "missing";
  Selftest& st = Start({});
  st.out = missing.string();
  st.steps.push_back(updateStepFor(st, kBuild));
  Run();
  ASSERT_EQ(st.errors.size(), 1u);
  EXPECT_EQ(st.errors[0], "update-check: stand-in update server: stat " + missing.string() + ": no such file or directory");
  EXPECT_FALSE(fs::exists(missing));
}

// --- live

class LiveStepTest : public StepTest {
 protected:
  void TearDown() override {
    StepTest::TearDown();  // the client ends before the studio
    if (srv) (void)srv->Close();
    srv.reset();
  }
  void Listen() {
    auto s = link::Server::Listen("127.0.0.1:0", kStudioHello);
    ASSERT_TRUE(s) << s.error().Message();
    srv = std::move(*s);
  }
  // Publishes a description of the loaded model; its frames pass through change.
  using frameChange = std::function<void(const std::string& kind, snap::Frame& f)>;
  void Publish(std::vector<core::DefectStroke> defects, const std::function<void(snap::Meta&)>& edit = {},
               frameChange change = {}) {
    const auto scene = app->Scene;
    ASSERT_TRUE(scene);
    const snap::Recipe r =
        snap::NewRecipe(scene->Product, core::DefaultCaptureLight(), core::SensorNoise{2, 0.02, 5}, std::move(defects), {});
    snap::Meta meta = camera::NewMeta(scene.get(), r);
    if (edit) edit(meta);
    auto rend = std::make_shared<studio::liveRenderer>(scene, meta.Recipe.Core());
    srv->Publish(
        [rend, change](const std::string& ch, const std::string& kind) -> common::Result<snap::Frame> {
          auto f = rend->render(ch, kind);
          if (f && change) change(kind, *f);
          return f;
        },
        meta);
  }
  // "load" and "live" (waiting 200 ms) against the studio, which publishes once the model is
  // loaded; the walk starts when the client holds the scene.
  Selftest& Walk(std::vector<core::DefectStroke> defects, const std::function<void(snap::Meta&)>& edit = {},
                 frameChange change = {}) {
    Selftest& st = Start({}, srv->Addr());
    frames->Settle();
    Publish(std::move(defects), edit, std::move(change));
    EXPECT_TRUE(WaitFor([&] { return app->live->cli->State().hasScene; }));
    return Go(st);
  }
  Selftest& Go(Selftest& st) {
    st.golden = std::move(app->golden);  // no board: the page inspects on the model's regions
    st.steps.push_back(liveSelftestStep(st, 200ms));
    st.steps.back().shot = "native-live.png";
    Run();
    return st;
  }
  std::string NotFollowed(const std::string& addr) const {
    return "live: live: no camera studio followed on " + addr + " (start vistrel with the same -link address)";
  }
  std::unique_ptr<link::Server> srv;
};

core::DefectStroke Spot(double x, double y) {
  core::DefectStroke s;
  s.Kind = core::DefectBright;
  s.Shape = core::ShapeSpot;
  s.X = x;
  s.Y = y;
  s.Radius = 5;
  s.DeltaGv = 90;
  return s;
}

TEST_F(LiveStepTest, FollowsTheStudioAndFindsWhatItsDescriptionHolds) {
  Listen();
  // A spot well inside solid sr of the model the walk loads.
  Start({});
  frames->Settle();
  const defect::srPoint p = defect::defectPanelOf(app.get())->findSrPoint();
  ASSERT_NE(p, defect::srPoint{});
  Selftest& st = Walk({Spot(double(p.x), double(p.y))});
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  const auto& r = st.results["live"];
  EXPECT_EQ(r["studio"], "quev-camera-studio 1");
  EXPECT_GE(r["revision"].get<int64_t>(), 1);
  EXPECT_EQ(r["defects"], 1);
  EXPECT_GE(r["found"].get<int64_t>(), 1);
  EXPECT_EQ(app->align, nullptr) << "the flow stays parked";
}

TEST_F(LiveStepTest, AStudioWithoutDefectStrokesPasses) {
  Listen();
  Selftest& st = Walk({});
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  EXPECT_EQ(st.results["live"]["defects"], 0);
}

TEST_F(LiveStepTest, FaultsNameTheirCause) {
  const struct {
    const char* name;
    std::function<void(snap::Meta&)> edit;
    frameChange change;
    std::string want;  // empty: not followed
  } cases[] = {
      {"another model", [](snap::Meta& m) { m.Model.ID = "FM1/OTHER"; }, {}, ""},
      {"one flipped byte", {},
       [](const std::string& kind, snap::Frame& f) {
         if (kind == "test") f.Pix[f.Pix.size() / 2] ^= 1;
       },
       "live: live: the image received from the studio differs from the render of its published description"},
      // The page refuses frames of another size when it fetches them: no report.
      {"frames of another size", {},
       [](const std::string&, snap::Frame& f) {
         f.Width /= 2;
         f.Pix.resize(static_cast<size_t>(f.Width * f.Height));
       },
       "live: live: no test image or report"},
  };
  for (const auto& c : cases) {
    Listen();
    Selftest& st = Walk({Spot(120, 100)}, c.edit, c.change);
    ASSERT_EQ(st.errors.size(), 1u) << c.name;
    EXPECT_EQ(st.errors[0], c.want.empty() ? NotFollowed(srv->Addr()) : c.want) << c.name;
    TearDown();
    SetUp();
  }
}

TEST_F(LiveStepTest, NoStudioFailsAfterTheWait) {
  Listen();
  const std::string addr = srv->Addr();
  (void)srv->Close();  // nothing listens there any more
  Selftest& st = Start({}, addr);
  Go(st);
  ASSERT_EQ(st.errors.size(), 1u);
  EXPECT_EQ(st.errors[0], NotFollowed(addr));
}

TEST_F(LiveStepTest, OnlyADiallingTeachProgramWalksIt) {
  Listen();
  Start({}, srv->Addr());
  EXPECT_EQ(liveSteps(*app->selftest).size(), 1u);
  EXPECT_FALSE(defect::defectPanelOf(app.get())->liveFollow) << "earlier steps work on the page's simulation";
  TearDown();
  SetUp();
  Start({});
  EXPECT_TRUE(liveSteps(*app->selftest).empty());
}

}  // namespace
}  // namespace quev::app::selftest
