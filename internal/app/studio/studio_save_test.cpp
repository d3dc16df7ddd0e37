// The studio's capture save and output panel: where captures go, what the camera program is
// asked for, what a failure shows and leaves, the scene summary and a scenario's output folder.
#include "app/studio/studio_save.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/capture_dir.hpp"
#include "app/studio/scenario.hpp"
#include "app/studio/capture_fixture_test.hpp"
#include "app/studio/studio_fixture_page_test.hpp"
#include "common/fsio.hpp"
#include "common/scoped_env.hpp"
#include "common/temp_dir.hpp"
#include "config/config.hpp"
#include "snap/capture.hpp"
#include "snap/image.hpp"

namespace quev::app::studio {
namespace {

namespace fs = std::filesystem;

class StudioSave : public testing::StudioTest {
 protected:
  fs::path out() const { return env.captures() / "FM1-PCB-A"; }
  bool StudioLeft() const { return !env.Temps("quev-studio-").empty(); }
  // A capture folder of the page's scene listing the channel's test image (and its good one).
  fs::path Canned(const std::string& channel, bool good) {
    const fs::path d = env.dir.path() / ("canned-" + channel);
    snap::Meta m = page->snapMeta();
    m.Producer = "quev-camera 1";
    for (const char* kind : {"test", "good"}) {
      if (std::string(kind) == "good" && !good) continue;
      snap::Frame f{m.Width, m.Height, common::Bytes(static_cast<size_t>(m.Width * m.Height), uint8_t(kind[0]))};
      EXPECT_TRUE(snap::WriteImage(d, m, channel, kind, f));
    }
    EXPECT_TRUE(snap::WriteMeta(d / "snap.json", m));
    return d;
  }
  // Draws the panel, clicks the save button and lets the job's apply step run.
  void ClickSave() {
    const auto at = Locate("right", ImVec2(900, 1600), [&] { page->svc->drawOutputPanel(*page); },
                           "##btn-studio-save");
    ASSERT_TRUE(at);
    ctx.Click(at->x, at->y, [&] { Output(); });
    app->Jobs.Poll();
  }

  testing::captureEnv env;
};

TEST_F(StudioSave, TheDefaultFolderIsTheModelsUnderTheCapturesFolder) {
  auto& p = Studio("", testing::LitScene(64, 48, "FM1/ABC"));
  Output();
  EXPECT_EQ(p.studio.dir, (env.captures() / "FM1-ABC").string());
  EXPECT_EQ(p.studio.channels, (std::array<bool, 3>{true, true, true}));
  EXPECT_TRUE(p.studio.good);
  EXPECT_FALSE(p.studio.recipe);

  // The default follows the model; a folder of the user's own stays.
  app->Scene = testing::LitScene(64, 48, "FM2/XYZ");
  Output();
  EXPECT_EQ(p.studio.dir, (env.captures() / "FM2-XYZ").string());
  p.studio.dir = "/somewhere/else";
  app->Scene = testing::LitScene(64, 48, "FM1/ABC");
  Output();
  EXPECT_EQ(p.studio.dir, "/somewhere/else");

  env.SetCaptures(std::nullopt);
  p.studio.dir.clear();
  Output();
  EXPECT_EQ(p.studio.dir, (fs::path(config::ProgramPath()).parent_path() / "captures" / "FM1-ABC").string());
}

TEST_F(StudioSave, ADescriptionOnlySaveNeedsNoCamera) {
  auto& p = Studio("");
  Output();
  p.studio.recipe = true;
  ClickSave();
  const fs::path gz = out() / "snap.json.gz";
  ASSERT_TRUE(fs::exists(out() / "scenario.xml"));
  auto bytes = common::ReadFile(gz, 1 << 20);
  ASSERT_TRUE(bytes);
  ASSERT_GE(bytes->size(), 2u);
  EXPECT_EQ(uint8_t((*bytes)[0]), 0x1f);
  EXPECT_EQ(uint8_t((*bytes)[1]), 0x8b);
  EXPECT_EQ(p.studio.lastDir, gz.string());
  ASSERT_TRUE(p.studio.last);
  EXPECT_EQ(p.studio.last->Producer, kStudioProducer);
  const std::string shown = Output();
  EXPECT_NE(shown.find("Saved: " + gz.string()), std::string::npos) << shown;
  EXPECT_NE(shown.find("Last capture"), std::string::npos) << shown;
  EXPECT_NE(shown.find(gz.string()), shown.rfind("Saved: ")) << "the folder row shows the file too";
}

TEST_F(StudioSave, TheCameraIsAskedForTheCheckedChannelsOnly) {
  auto& p = Studio("");
  Output();
  env.Camera("cp " + (Canned("green", false) / "*").string() + " \"$4\"");
  p.studio.channels = {false, true, false};
  p.studio.good = false;
  ClickSave();
  ASSERT_EQ(p.studio.msgKey, "studio.out.saved") << p.studio.msgText;
  const std::string argv = env.Argv();
  EXPECT_NE(argv.find("-mode\nimage\n-channels\ngreen\n"), std::string::npos) << argv;
  EXPECT_EQ(argv.find("-good"), std::string::npos) << argv;
  EXPECT_NE(argv.find("-out\n" + out().string() + "\n"), std::string::npos) << argv;
  EXPECT_EQ(p.studio.lastDir, out().string());
  EXPECT_TRUE(fs::exists(out() / "scenario.xml"));
  const std::string shown = Output();
  EXPECT_NE(shown.find("green-test"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("green-good"), std::string::npos) << shown;
  EXPECT_FALSE(StudioLeft());
}

TEST_F(StudioSave, FailuresShowTheirCauseAndKeepTheLastCapture) {
  struct Case {
    const char* name;
    std::string camera;  // empty: none
    bool recipe;
    std::array<bool, 3> channels;
    bool button;
    std::string message;  // empty: none
    bool hint;
  };
  const fs::path file = env.dir.path() / "a-file";
  std::ofstream(file) << "x";
  const Case cases[] = {
      {"camera exits 2", "echo 'model FM1/PCB-A: no such thing' >&2; exit 2", false, {true, true, true}, true,
       "Save failed: camera: exit status 2: model FM1/PCB-A: no such thing", true},
      {"no channel", "exit 0", false, {false, false, false}, true, "Select at least one channel.", false},
      {"no camera, pressed", "", false, {true, true, true}, true, "", false},
      {"no camera, asked", "", false, {true, true, true}, false,
       "camera was not found; set QUEV_CAMERA_EXE or place it next to this program.", false},
      {"folder is a file", "", true, {true, true, true}, true, "Save failed: ", true},
  };
  for (const Case& c : cases) {
    auto& p = Studio("");
    Output();
    if (!c.camera.empty()) env.Camera(c.camera);
    else env.NoCamera();
    if (std::string(c.name) == "folder is a file") p.studio.dir = file.string();
    p.studio.recipe = c.recipe;
    p.studio.channels = c.channels;
    snap::Meta kept;
    kept.Producer = "kept";
    p.studio.last = kept;
    p.studio.lastDir = "kept-dir";
    app->SetHint("");
    env.ForgetArgv();
    if (c.button) ClickSave();
    else {
      p.requestSaveCapture();
      app->Jobs.Poll();
    }
    const std::string shown = Output();
    if (c.message.empty()) {
      EXPECT_TRUE(p.studio.msgKey.empty()) << c.name << ": " << shown;
    } else {
      EXPECT_NE(shown.find(c.message), std::string::npos) << c.name << ": " << shown;
    }
    if (c.hint) {
      EXPECT_EQ(app->hint, "Error: " + p.studio.msgText) << c.name;
    } else {
      EXPECT_EQ(app->hint, "") << c.name;
    }
    EXPECT_EQ(p.studio.last->Producer, "kept") << c.name;
    EXPECT_EQ(p.studio.lastDir, "kept-dir") << c.name;
    EXPECT_FALSE(StudioLeft()) << c.name;
    if (std::string(c.name) != "camera exits 2") {
      EXPECT_EQ(env.Argv(), "") << c.name;
    }
    EXPECT_FALSE(fs::exists(out() / "scenario.xml")) << c.name;
  }
}

TEST_F(StudioSave, TheSummaryShowsTheSceneAsItWouldBeSaved) {
  auto scene = std::make_shared<model::Scene>(*testing::LitScene());
  scene->Product.Enabled = true;
  scene->Product.Strength = 1;
  scene->Product.Seed = 1;
  auto& p = Studio("", scene);
  app->Light.Channels = {{core::LightRed, 512, true}, {core::LightGreen, 300, false}, {core::LightBlue, 512, true}};
  p.noise = {2, 0.02, 5};
  p.warp = defect::warpPresetByID("slight");
  p.strokes.clear();
  for (bool enabled : {true, true, true}) {
    defect::strokeEntry e;
    e.gv = std::make_shared<core::DefectStroke>();
    e.enabled = enabled;
    p.strokes.push_back(e);
  }
  defect::strokeEntry sceneStroke;
  sceneStroke.scene = std::make_shared<core::SceneStroke>();
  p.strokes.push_back(sceneStroke);
  const std::string warp = defect::warpSummary(*snap::Recipe().WithWarp(p.warp).Warp);
  const std::string shown = Output();
  for (const std::string& want : {std::string("FM1/PCB-A"), std::string("64x48"), std::string("strength 1.00, seed 1"),
                                  std::string("R 512 / G off / B 512"), std::string("read 2.0, shot 0.02, seed 5"),
                                  warp, std::string("3 / 4")})
    EXPECT_NE(shown.find(want), std::string::npos) << want << "\n" << shown;

  p.warp = {};
  scene->Product.Enabled = false;
  const std::string plain = Output();
  EXPECT_NE(plain.find("Misalignment / lift"), std::string::npos);
  EXPECT_NE(plain.find("none"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Virtual good unit"), std::string::npos);
}

TEST_F(StudioSave, AFolderNeverHoldsTwoCaptures) {
  auto& p = Studio("");
  Output();
  const fs::path canned = Canned("red", true);
  env.Camera("cp " + (canned / "*").string() + " \"$4\"");
  // A camera save over a description-only one: the old compressed description goes.
  p.studio.recipe = true;
  ClickSave();
  ASSERT_TRUE(fs::exists(out() / "snap.json.gz"));
  p.studio.recipe = false;
  ClickSave();
  ASSERT_EQ(p.studio.msgKey, "studio.out.saved") << p.studio.msgText;
  EXPECT_FALSE(fs::exists(out() / "snap.json.gz"));
  ASSERT_TRUE(fs::exists(out() / "red.png"));
  std::ofstream(out() / "inspect.json") << "{}";

  // A description-only save after it: the new recipe is what the folder reads as.
  p.noise = {3, 0.01, 9};
  ++p.renderRev;
  p.studio.recipe = true;
  ClickSave();
  auto read = snap::ReadMeta(out());
  ASSERT_TRUE(read) << read.error().Message();
  EXPECT_EQ(recipeKey(read->Meta.Recipe), recipeKey(p.snapMeta().Recipe));
  for (const char* png : {"red.png", "red-good.png"}) EXPECT_FALSE(fs::exists(out() / png)) << png;
  EXPECT_FALSE(fs::exists(out() / "snap.json"));
  EXPECT_TRUE(fs::exists(out() / "inspect.json"));
}

TEST_F(StudioSave, AFailedDescriptionWriteLeavesTheOldCaptureWhole) {
  auto& p = Studio("");
  Output();
  env.Camera("cp " + (Canned("red", true) / "*").string() + " \"$4\"");
  ClickSave();
  ASSERT_EQ(p.studio.msgKey, "studio.out.saved") << p.studio.msgText;
  const std::string before = recipeKey(snap::ReadMeta(out())->Meta.Recipe);

  studioSaveInput in;
  in.meta = p.snapMeta();
  in.meta.Recipe.Noise.ReadSigma = 7;
  in.scenario = scenarioSnapshot(p);
  in.dir = out().string();
  in.recipe = true;
  auto failed = studioSave(in, [](const fs::path&, const snap::Meta&) -> common::Status {
    return common::Fail(common::Error("rename snap.json.gz: no space left on device"));
  });
  ASSERT_FALSE(failed);
  auto read = snap::ReadMeta(out());
  ASSERT_TRUE(read) << read.error().Message();
  EXPECT_EQ(recipeKey(read->Meta.Recipe), before);
  for (const char* kind : {"test", "good"}) EXPECT_TRUE(snap::ReadImage(read->Folder, read->Meta, "red", kind)) << kind;
}

TEST_F(StudioSave, AScenariosOutputFolderIsShownUntilSavedThere) {
  auto& p = Studio("");
  // The output section closed by the user.
  Logged("right", ImVec2(900, 1600), [&] {
    ImGui::SetNextItemOpen(false);
    page->svc->drawOutputPanel(*page);
  });
  const std::string closed = Output();
  ASSERT_EQ(closed.find("Output folder"), std::string::npos) << closed;

  // The folder the field already shows is no news.
  snap::Scenario s = scenarioSnapshot(p);
  ASSERT_EQ(s.Studio->Output.Dir, defaultCaptureDir(app->Scene.get()));
  ASSERT_TRUE(applyScenario(p, s).applied);
  EXPECT_EQ(Output().find("taken from the scenario"), std::string::npos);

  const fs::path elsewhere = env.dir.path() / "elsewhere";
  s.Studio->Output.Dir = elsewhere.string();
  s.Studio->Output.RecipeOnly = true;
  ASSERT_TRUE(applyScenario(p, s).applied);
  const std::string line = "Output folder taken from the scenario file: " + elsewhere.string() +
                           " (check it before saving)";
  for (int frame = 0; frame < 2; ++frame) {
    const std::string shown = Output();
    EXPECT_NE(shown.find(line), std::string::npos) << frame << "\n" << shown;
  }
  EXPECT_FALSE(fs::exists(elsewhere));
  ClickSave();
  EXPECT_TRUE(fs::exists(elsewhere / "snap.json.gz"));
  EXPECT_EQ(Output().find("taken from the scenario"), std::string::npos);
}

}  // namespace
}  // namespace quev::app::studio
