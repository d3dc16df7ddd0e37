// The page, flow, role and profile-switch steps on the real pages of the tiny sample, headless,
// with synchronous jobs: a clean walk, and the faults each check must name.
#include <gtest/gtest.h>

#include <set>

#include "access/login.hpp"
#include "app/app_fixture_test.hpp"
#include "app/frame_driver.hpp"
#include "app/selftest.hpp"
#include "app/selftest/walk_frames_test.hpp"
#include "app/selftest/families.hpp"
#include "app/startup/startup.hpp"
#include "app/text.hpp"
#include "common/sha256.hpp"
#include "common/temp_dir.hpp"

namespace quev::app::selftest {
namespace {

constexpr const char* kPassword = "walk-pass";

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startup::StartUp();
    access::Credentials creds;
    creds.Admin = common::Sha256(kPassword);
    creds.Operator = common::Sha256("");
    access::InstallCredentials(creds);
  }
  void TearDown() override {
    frames.reset();  // its GUI context goes before the App it draws
    app.reset();
    startup::StartUp();  // the tables a test changed
    access::InstallCredentials(access::DefaultCredentials());
  }
  // The catalogue's steps of the profile with these names, bound to the package's families.
  Selftest& Start(const std::string& profile, const std::set<std::string>& names,
                  std::optional<std::string> password = kPassword) {
    // A table of cases starts again: the old frames' GUI context and App go first.
    frames.reset();
    app.reset();
    // The small sample: the tiny one is too coarse to align under the default misalignment.
    app = NewApp(config::Default(testing::SampleMachineOf<mkref::Size::Small>()), "", "light", profile,
                 Jobs::Mode::Synchronous);
    frames = WalkFrames(*app, profile);
    app->LoadModel(0);
    app->selftest = NewSelftest(*app, out.path().string());
    Selftest& st = *app->selftest;
    std::erase_if(st.steps, [&](const selftestStep& s) { return !names.contains(s.name); });
    st.adminPassword = std::move(password);
    st.stdOut = &sink;
    return st;
  }
  void Run() { RunWalk(*app, *frames); }
  std::unique_ptr<App> app;
  std::unique_ptr<headlessFrames> frames;
  common::TempDir out{"quev-walk"};
  std::ostringstream sink;
};

const std::set<std::string> kTeachWalk = {
    "load",           "teach-legacy",  "teach-start",        "align-dark-zh",      "defect-dark-zh",
    "defect-light-en", "align-light-ko", "flow-attach",       "flow-draw",          "flow-confirm",
    "flow-channel-green", "flow-channel-blue", "flow-edit",   "profile-switch",     "roles-operator",
    "roles-confirm",  "roles-golden",  "roles-flat-channel", "roles-inspect",      "roles-inspect-en",
    "roles-login"};

TEST_F(WalkTest, TeachFlowRolesAndSwitchPass) {
  Selftest& st = Start("teach", kTeachWalk);
  ASSERT_EQ(st.steps.size(), kTeachWalk.size());
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  const auto& r = st.results;
  EXPECT_EQ(r["flow-attach"]["rois"], app->Scene->MachineRois.size());
  EXPECT_LT(r["flow-confirm"]["alignedDiff"].get<double>(), r["flow-confirm"]["rawDiff"].get<double>());
  EXPECT_EQ(r["roles-operator"]["pages"], "op-align,golden,op-inspect");
  EXPECT_EQ(r["roles-golden"]["pages"], "op-align,golden,op-inspect");
  EXPECT_EQ(r["roles-login"]["pages"], "roi,align,golden,defect");
  EXPECT_EQ(r["roles-login"]["role"], "admin");
  EXPECT_EQ(r["profile-switch"]["teachPages"], 6);
  EXPECT_EQ(r["profile-switch"]["studioPages"], 2);
  EXPECT_EQ(r["profile-switch"]["keptGolden"], true);
  EXPECT_EQ(r["profile-switch"]["keptAlign"], true);
  EXPECT_EQ(CurrentLang(), "zh");
  EXPECT_EQ(app->theme, "dark");
  EXPECT_EQ(app->Role(), access::Role::Admin);
}

TEST_F(WalkTest, StudioPagesAndLogin) {
  Selftest& st = Start("studio", {"load", "light-dark-zh", "defect-dark-zh", "defect-light-en", "light-light-ko",
                                  "studio-login"});
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  EXPECT_EQ(st.results["studio-login"]["pages"], 2);
  EXPECT_EQ(st.results["studio-login"]["role"], "admin");
  // The last page step sets no language: still the English of "defect-light-en".
  EXPECT_EQ(CurrentLang(), "en");
  EXPECT_EQ(app->theme, "light");
  ASSERT_NE(app->ActivePanel(), nullptr);
  EXPECT_EQ(app->ActivePanel()->ID(), "light");
}

TEST_F(WalkTest, ChecksNameTheFault) {
  const struct {
    const char* name;
    const char* profile;
    std::set<std::string> steps;
    std::function<void(Selftest&)> fault;
    std::string want;  // the start of the first error
  } cases[] = {
      {"no password", "teach", {"load", "roles-login"}, [](Selftest& st) { st.adminPassword.reset(); },
       "roles-login: roles-login: no administrator password for the self-test (QUEV_SELFTEST_ADMIN_PASSWORD)"},
      {"no studio password", "studio", {"load", "studio-login"}, [](Selftest& st) { st.adminPassword.reset(); },
       "studio-login: studio-login: no administrator password for the self-test (QUEV_SELFTEST_ADMIN_PASSWORD)"},
      {"another digest", "teach", {"load", "roles-operator", "roles-login"},
       [](Selftest& st) { st.adminPassword = "other"; }, "roles-login: roles-login: the admin login was refused"},
      {"roi for operators", "teach", {"load", "roles-operator"},
       [](Selftest& st) {
         // The page list as if the registry handed "roi" to operators.
         Panel* roi = st.a.panelByID("roi");
         selftestStep& s = st.steps[1];
         s.enter = [e = s.enter, roi](App& a) {
           e(a);
           a.panels.insert(a.panels.begin(), roi);
         };
       },
       "roles-operator: roles-operator: visible pages \"roi,op-align,golden,op-inspect\", want "
       "op-align,golden,op-inspect"},
      {"no light hint", "teach", {"load", "teach-legacy", "flow-attach", "roles-operator", "roles-confirm",
                                  "roles-flat-channel"},
       [](Selftest&) {
         const TextTable t = {{"alignx.hintLight", "alignx.hintLight"}};
         Messages(t, t, t);
       },
       "roles-flat-channel: roles-flat-channel: reason \""},
      {"one machine box", "teach", {"load", "teach-legacy", "flow-attach"},
       [](Selftest& st) {
         selftestStep& s = st.steps[2];
         s.enter = [e = s.enter](App& a) {
           e(a);
           a.align->SetRois({a.align->Rois.front()});
         };
       },
       "flow-attach: flow-attach: 1 ROIs, want at least 2"},
      {"board rebuilt", "teach", {"load", "profile-switch"},
       [](Selftest& st) {
         selftestStep& s = st.steps[1];
         s.enter = [e = s.enter](App& a) {
           e(a);
           a.golden = goldenBoardMaker()(a);
         };
       },
       "profile-switch: the golden board / alignment flow were rebuilt, the user's work is gone"},
  };
  for (const auto& c : cases) {
    Selftest& st = Start(c.profile, c.steps);
    c.fault(st);
    Run();
    ASSERT_FALSE(st.errors.empty()) << c.name;
    EXPECT_TRUE(st.errors[0].starts_with(c.want)) << c.name << ": " << st.errors[0];
    if (std::string_view(c.name) == "no light hint") {
      EXPECT_TRUE(st.errors[0].ends_with("contains a raw translation key")) << st.errors[0];
    }
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace quev::app::selftest
