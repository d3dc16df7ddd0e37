// Machines, models and scenes of the application object on the tiny sample machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "app/app_fixture_test.hpp"
#include "common/fsio.hpp"

namespace quev::app {
namespace {

using testing::AppTest;
using testing::SampleMachine;
namespace fs = std::filesystem;

TEST_F(AppTest, ListsTheActiveMachinesModels) {
  App& a = MakeSample();
  std::vector<std::string> ids;
  for (const auto& m : a.Models) ids.push_back(m.ID);
  EXPECT_EQ(ids, (std::vector<std::string>{"FM1/PCB-A", "FM1/PCB-B", "FM2/PCB-A", "BM/PCB-A"}));
  EXPECT_EQ(a.RefRoot, "REFERENCE (localhost)");
  EXPECT_EQ(a.modelIdx, -1);
  EXPECT_EQ(a.errKey, "");
}

TEST_F(AppTest, OneLoadAtATime) {
  App& a = MakeSample();
  a.LoadModel(3);
  a.LoadModel(3);
  a.LoadModel(1);
  EXPECT_TRUE(a.loading);
  EXPECT_EQ(Poll(), std::vector<std::string>{"load"});
  EXPECT_FALSE(a.loading);
  ASSERT_TRUE(a.Scene);
  EXPECT_EQ(a.Scene->Info.ID, "BM/PCB-A");
  EXPECT_EQ(a.modelIdx, 3);
  EXPECT_EQ(Page("a").calls.modelLoaded, 1);
  EXPECT_EQ(Page("both").calls.modelLoaded, 1);  // hidden pages too
  EXPECT_EQ(Page("a").calls.activate, 1);        // the active page starts with the scene
  a.LoadModel(-1);
  a.LoadModel(4);
  EXPECT_TRUE(Poll().empty());
}

TEST_F(AppTest, ThreadedLoadIsAppliedOnlyByAPoll) {
  app = NewApp(config::Default(SampleMachine()), "", "light", "teach", Jobs::Mode::Threaded);
  app->LoadModel(2);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(app->Scene);
  EXPECT_TRUE(app->loading);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (app->loading && std::chrono::steady_clock::now() < deadline) {
    app->Jobs.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(app->Scene);
  EXPECT_EQ(app->Scene->Info.ID, "FM2/PCB-A");
  app->LoadModel(0);  // still loading when the application goes: its worker is waited for
}

TEST_F(AppTest, FailedLoadKeepsTheSceneAndSetsTheMessage) {
  common::TempDir dir("quev-app-vanish");
  fs::copy(SampleMachine(), dir.path(), fs::copy_options::recursive);
  App& a = Make(config::Default(dir.path().string()));
  a.LoadModel(0);
  Poll();
  ASSERT_TRUE(a.Scene);
  const auto good = a.Scene;
  fs::remove(a.Models[1].Median);  // vanished after the scan
  a.LoadModel(1);
  Poll();
  EXPECT_EQ(a.Scene, good);
  EXPECT_EQ(a.modelIdx, 0);
  EXPECT_EQ(a.errKey, "status.loadFailed");
  EXPECT_TRUE(a.loadErr.starts_with(a.Models[1].ID + ": Median_0_1_0.tif: ")) << "names the model: " << a.loadErr;
  EXPECT_FALSE(a.loading);

  // An alignment-box file that cannot be read: the model loads, the status line says why.
  fs::remove(a.Models[0].AlignSpec);
  fs::create_directory(a.Models[0].AlignSpec);
  SetLang("en");
  a.LoadModel(0);
  Poll();
  ASSERT_TRUE(a.Scene);
  EXPECT_NE(a.Scene, good);
  const std::string file = fs::path(a.Models[0].AlignSpec).filename().string();
  EXPECT_TRUE(a.hint.starts_with("Model loaded without alignment boxes: " + file + ": ")) << a.hint;
  SetLang("zh");
}

TEST_F(AppTest, ProductVariationReplacesTheSceneUnlessItIsStale) {
  App& a = MakeSample();
  a.LoadModel(0);
  Poll();
  const auto first = a.Scene;
  core::ProductOptions opts = first->Product;
  opts.Seed += 7;
  a.ApplyProduct(opts);
  EXPECT_EQ(Poll(), std::vector<std::string>{"product"});
  ASSERT_NE(a.Scene, first);
  EXPECT_EQ(a.Scene->Product, opts);
  EXPECT_EQ(a.Scene->Info, first->Info);
  EXPECT_EQ(a.modelIdx, 0);
  EXPECT_EQ(Page("a").calls.lightChanged, 1);

  // A variation that finishes after another model came is dropped.
  a.LoadModel(1);
  a.ApplyProduct(opts);
  Poll();
  ASSERT_TRUE(a.Scene);
  EXPECT_EQ(a.Scene->Info.ID, "FM1/PCB-B");
  EXPECT_EQ(a.Scene->Product, core::DefaultProductOptions());
  EXPECT_EQ(Page("a").calls.lightChanged, 1);
}

TEST_F(AppTest, AVariationThatWaitedBehindAnotherIsAppliedAfterIt) {
  App& a = MakeSample();
  a.LoadModel(0);
  Poll();
  core::ProductOptions first = a.Scene->Product, last = first;
  first.Seed += 1;
  last.Seed += 2;
  a.ApplyProduct(first);
  a.ApplyProduct(last);  // waits for the first, whose result replaces the scene
  Poll();
  Poll();
  ASSERT_TRUE(a.Scene);
  EXPECT_EQ(a.Scene->Product, last);
  EXPECT_EQ(Page("a").calls.lightChanged, 2);
}

TEST_F(AppTest, MachinesWithoutModelsAreNeverIndexed) {
  config::Config none = config::Default(SampleMachine());
  none.Machines.clear();
  config::Config missing = config::Default("/nonexistent/quev-app");
  missing.Machines[0].Name = "M9";
  missing.Machines[0].Address = "";
  struct Case {
    std::optional<config::Config> cfg;
    std::string refRoot, loadErr;
  } cases[] = {{none, "", ""}, {std::nullopt, "", ""}, {missing, "M9", "M9"}};
  for (auto& c : cases) {
    App& a = Make(c.cfg);
    EXPECT_EQ(a.CurrentMachine(), c.cfg && !c.cfg->Machines.empty() ? c.cfg->Machines[0] : config::Machine{});
    EXPECT_TRUE(a.Models.empty());
    EXPECT_EQ(a.RefRoot, c.refRoot);
    EXPECT_EQ(a.errKey, "msg.noModels");
    EXPECT_EQ(a.loadErr, c.loadErr);
    a.SelectMachine(0);
    a.RescanModels();
    a.LoadModel(0);
    EXPECT_TRUE(Poll().empty());
  }
}

TEST_F(AppTest, SelectingAMachineReloadsItsFirstModel) {
  config::Config cfg = config::Default(SampleMachine());
  cfg.Machines.push_back({"Empty", "", "/nonexistent/a", "", ""});
  App& a = Make(cfg);
  a.LoadModel(2);
  Poll();
  a.RescanModels();  // the same machine again: back to its first model
  EXPECT_FALSE(a.Scene);
  Poll();
  ASSERT_TRUE(a.Scene);
  EXPECT_EQ(a.modelIdx, 0);
  EXPECT_EQ(a.Cfg->Active, "REFERENCE");

  a.SelectMachine(1);
  EXPECT_FALSE(a.Scene);
  EXPECT_EQ(a.modelIdx, -1);
  EXPECT_EQ(a.RefRoot, "Empty");
  EXPECT_EQ(a.Cfg->Active, "Empty");
  EXPECT_EQ(a.errKey, "msg.noModels");
  EXPECT_EQ(a.loadErr, "Empty");

  a.SetRole(access::Role::Operator);
  a.SelectMachine(0);  // administrators only
  EXPECT_EQ(a.machineIdx, 1);
}

TEST_F(AppTest, ApplyConfigWaitsForTheLoadAndSavesFirst) {
  common::TempDir dir("quev-app-cfg");
  const std::string path = (dir.path() / "quev.toml").string();
  config::Config cfg = config::Default(SampleMachine());
  ASSERT_TRUE(config::Save(cfg, path));
  App& a = Make(cfg, "teach", path);
  config::Config next = cfg;
  next.Machines.push_back({"Empty", "", "/nonexistent/a", "", ""});
  next.Active = "Empty";

  a.LoadModel(0);  // the synchronous runner keeps it loading until the poll
  auto r = a.ApplyConfig(next);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), kErrLoading);
  EXPECT_EQ(*a.Cfg, cfg);
  EXPECT_EQ(config::Load(path)->Machines.size(), 1u);
  Poll();

  config::Config bad = next;
  bad.Machines[1].Name = " reference ";
  EXPECT_FALSE(a.ApplyConfig(bad));
  EXPECT_EQ(config::Load(path)->Machines.size(), 1u);

  ASSERT_TRUE(a.ApplyConfig(next));
  EXPECT_EQ(config::Load(path)->Machines.size(), 2u);
  EXPECT_EQ(a.machineIdx, 1);
  EXPECT_EQ(a.RefRoot, "Empty");
  EXPECT_TRUE(a.Models.empty());

  a.SetRole(access::Role::Operator);
  EXPECT_TRUE(a.ApplyConfig(cfg));  // no error, and nothing happens
  EXPECT_EQ(a.Cfg->Machines.size(), 2u);
}

TEST_F(AppTest, FailingJobsReachTheStatusHint) {
  App& a = MakeSample();
  a.Jobs.Run("defect", []() -> ApplyStep { throw std::out_of_range("idx"); });
  Poll();
  EXPECT_EQ(a.hint, "错误：defect: idx");
  EXPECT_FALSE(a.Jobs.Busy("defect"));
}

}  // namespace
}  // namespace quev::app
