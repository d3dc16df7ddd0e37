// The self-test driver: settling in frames, checks, the deadline, screenshots, the metrics file,
// the helpers and the catalogue with its profile filter.
#include "app/selftest.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/app_fixture_test.hpp"
#include "app/frame_driver.hpp"
#include "common/fsio.hpp"

namespace quev::app {
namespace {

using Clock = Selftest::Clock;

class SelftestTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    clearSelftestFamilies();
  }
  // The sample application without a model, in a headless frame driver whose window carries
  // the profile's title and a small back buffer.
  App& Driven(const std::string& profile = "teach") {
    App& a = MakeSample(profile);
    frames = std::make_unique<headlessFrames>(a);
    frames->Window().title = WindowTitle(profile);
    frames->Window().backBuffer = ui::RGBFrame{2, 2, std::vector<uint8_t>(12, 200)};
    return a;
  }
  Selftest& Start(App& a, std::vector<selftestStep> steps, std::string dir = "") {
    a.selftest = NewSelftest(a, dir.empty() ? out.path().string() : dir, std::move(steps));
    a.selftest->stdOut = &stdOut;
    a.selftest->errOut = &stdErr;
    return *a.selftest;
  }
  // One frame of the loop (the driver steps inside it), then the after-render hook.
  void Frame(App& a) {
    frames->Frame();
    a.selftest->AfterRender();
  }
  void RunToEnd(App& a, int max = 5000) {
    for (int i = 0; i < max && !a.selftest->finished; ++i) Frame(a);
  }
  nlohmann::json Metrics() const {
    auto text = common::ReadFile(out.path() / kMetricsFile, 1 << 20);
    return text ? nlohmann::json::parse(*text) : nlohmann::json();
  }
  std::unique_ptr<headlessFrames> frames;
  common::TempDir out{"quev-selftest"};
  std::ostringstream stdOut, stdErr;
};

std::vector<ui::viewerInput> Hovers(int n) { return std::vector<ui::viewerInput>(static_cast<size_t>(n)); }

TEST_F(SelftestTest, StepsSettleInFrames) {
  const struct {
    const char* name;
    int inputs;
    int busyFrame;  // 0: none
    int want;
  } cases[] = {
      {"idle", 0, 0, 20},
      {"input", 8, 0, 23},
      {"job", 0, 10, 25},
  };
  for (const auto& c : cases) {
    App& a = MakeSample();
    selftestStep s{"s"};
    if (c.inputs) s.input = [n = c.inputs](Selftest&) { return Hovers(n); };
    Selftest& st = Start(a, {s, {"next"}});
    // By hand: the job starts after this frame's poll, so the step sees it running.
    for (int f = 1; f <= 40 && !st.results.contains("s"); ++f) {
      (void)a.Jobs.Poll();
      if (f == c.busyFrame) a.Jobs.Run("x", [] { return ApplyStep([] {}); });
      st.Step();
    }
    EXPECT_EQ(st.results["s"]["frames"], c.want) << c.name;
    EXPECT_FALSE(st.results["s"].contains("pass")) << c.name;
  }
}

TEST_F(SelftestTest, ChecksRecordTheirMetricsAlsoWhenTheyFail) {
  App& a = Driven();
  selftestStep s{"s"}, t{"t"}, u{"u"};
  s.check = [](Selftest&) { return checkResult{{{"x", 1}}, "boom"}; };
  t.check = [](Selftest&) { return checkResult{{{"frames", 7}}, ""}; };
  u.check = [](Selftest&) -> checkResult { throw std::runtime_error("thrown"); };
  Selftest& st = Start(a, {s, t, u});
  RunToEnd(a);
  EXPECT_EQ(st.errors, (std::vector<std::string>{"s: boom", "u: thrown"}));
  const nlohmann::json m = Metrics();
  EXPECT_EQ(m["steps"]["s"]["pass"], false);
  EXPECT_EQ(m["steps"]["s"]["x"], 1);
  EXPECT_EQ(m["steps"]["t"]["frames"], 7);
  EXPECT_EQ(m["steps"]["t"]["pass"], true);
  EXPECT_TRUE(st.Failed());
}

TEST_F(SelftestTest, TheDeadlineEndsTheWalkMidInput) {
  App& a = Driven();
  selftestStep s{"s"};
  s.input = [](Selftest&) { return Hovers(30); };
  Selftest& st = Start(a, {{"first"}, s});
  for (int i = 0; i < 25; ++i) Frame(a);
  ASSERT_TRUE(st.results.contains("first"));
  st.deadline = Clock::now() - std::chrono::seconds(1);
  Frame(a);
  EXPECT_TRUE(st.finished);
  EXPECT_TRUE(frames->Window().closeRequested);
  const nlohmann::json m = Metrics();
  EXPECT_EQ(m["errors"], nlohmann::json({"timeout in step s"}));
  EXPECT_TRUE(m["steps"].contains("first"));
  EXPECT_FALSE(m["steps"].contains("s"));
}

TEST_F(SelftestTest, TheLastShotComesBeforeTheFileWhichListsIt) {
  App& a = Driven("studio");
  Selftest& st = Start(a, {{"a", {}, "native-a.png"}});
  for (int i = 0; i < 20; ++i) frames->Frame();
  EXPECT_FALSE(st.finished);
  EXPECT_FALSE(std::filesystem::exists(out.path() / kMetricsFile));
  a.selftest->AfterRender();
  ASSERT_TRUE(st.finished);
  const std::string shot = (out.path() / "native-a.png").string();
  EXPECT_TRUE(std::filesystem::exists(shot));

  auto text = common::ReadFile(out.path() / kMetricsFile, 1 << 20);
  ASSERT_TRUE(text);
  EXPECT_NE(text->back(), '\n');
  EXPECT_EQ(stdOut.str(), *text + "\n");
  const nlohmann::json m = nlohmann::json::parse(*text);
  EXPECT_EQ(m["screenshots"], nlohmann::json({shot}));
  EXPECT_TRUE(m["errors"].is_null());
  for (const char* k : {"image", "loadMs", "machineRois", "model"}) EXPECT_FALSE(m.contains(k)) << k;
  for (const char* k : {"cpus", "heapAllocMB", "imgui", "jobs", "models", "reference", "sysMB", "toolchain",
                        "totalSeconds"})
    EXPECT_TRUE(m.contains(k)) << k;
  EXPECT_GT(m["sysMB"].get<double>(), 0);
  // Keys ascend at every level of the text.
  const nlohmann::ordered_json o = nlohmann::ordered_json::parse(*text);
  std::function<void(const nlohmann::ordered_json&)> sorted = [&](const nlohmann::ordered_json& v) {
    if (!v.is_object()) return;
    std::string prev;
    for (const auto& [k, e] : v.items()) {
      EXPECT_LT(prev, k);
      prev = k;
      sorted(e);
    }
  };
  sorted(o);
  EXPECT_FALSE(st.Failed());
}

TEST_F(SelftestTest, FailedShotsAndAnUnwritableFolder) {
  App& a = Driven("teach");
  const std::string missing = (out.path() / "missing").string();
  Selftest& st = Start(a, {{"a", {}, "native-a.png"}, {"b"}}, missing);
  RunToEnd(a);
  ASSERT_TRUE(st.finished);
  ASSERT_EQ(st.errors.size(), 1u);
  EXPECT_TRUE(st.errors[0].starts_with("native-a.png: ")) << st.errors[0];
  EXPECT_FALSE(std::filesystem::exists(missing));
  const std::string file = (std::filesystem::path(missing) / kMetricsFile).string();
  EXPECT_TRUE(stdErr.str().starts_with("selftest: cannot write " + file + ": ")) << stdErr.str();
  const nlohmann::json m = nlohmann::json::parse(stdOut.str());
  EXPECT_TRUE(m["screenshots"].is_null());
  EXPECT_TRUE(st.Failed());

  // A window of another title is never captured by accident.
  App& b = Driven("teach");
  frames->Window().title = "Color QUEV Camera Studio";
  Selftest& st2 = Start(b, {{"a", {}, "native-a.png"}});
  RunToEnd(b);
  EXPECT_EQ(st2.errors, std::vector<std::string>{"native-a.png: window \"Color QUEV Master Teach\" not found"});
}

TEST_F(SelftestTest, TheLoadStepWaitsForTheModelOrEndsOnItsError) {
  {
    App& a = Driven();
    a.LoadModel(0);
    Selftest& st = Start(a, {{"load"}, {"after"}});
    RunToEnd(a);
    EXPECT_TRUE(st.errors.empty());
    EXPECT_TRUE(st.results.contains("after"));
    const nlohmann::json m = Metrics();
    EXPECT_EQ(m["model"], a.Scene->Info.ID);
    EXPECT_EQ(m["image"], std::to_string(a.Scene->W) + "x" + std::to_string(a.Scene->H));
  }
  {
    App& a = Driven();
    a.loadErr = "tiff: short file";
    Selftest& st = Start(a, {{"load"}, {"after"}});
    RunToEnd(a);
    EXPECT_EQ(st.errors, std::vector<std::string>{"tiff: short file"});
    EXPECT_TRUE(st.results.empty());
  }
  {
    App& a = Make(config::Default((out.path() / "empty").string()));
    frames = std::make_unique<headlessFrames>(a);
    Selftest& st = Start(a, {{"load"}});
    RunToEnd(a);
    EXPECT_EQ(st.errors, std::vector<std::string>{"no models on machine \"" + a.CurrentMachine().Name + "\""});
  }
}

TEST_F(SelftestTest, Percentile) {
  std::vector<double> nineteen;
  for (int i = 19; i >= 1; --i) nineteen.push_back(i);
  const struct {
    std::vector<double> v;
    double p, want;
  } cases[] = {
      {{}, 0.5, 0}, {{5}, 0, 5}, {{5}, 0.5, 5}, {{5}, 1, 5}, {nineteen, 0.95, 18}, {nineteen, 1, 19},
  };
  for (const auto& c : cases) EXPECT_EQ(percentile(c.v, c.p), c.want) << c.v.size() << " " << c.p;
  EXPECT_EQ(mean({}), 0);
  EXPECT_EQ(mean({1, 2, 6}), 3);
}

TEST_F(SelftestTest, DragInput) {
  const auto v = dragInput(0, 4, 10, 20, 8, -4);
  ASSERT_EQ(v.size(), 8u);
  for (const auto& e : v) EXPECT_TRUE(e.hovered);
  EXPECT_EQ(v[0].mouse.x, 10);
  EXPECT_FALSE(v[0].down[0]);
  EXPECT_TRUE(v[1].clicked[0] && v[1].down[0]);
  const float xs[] = {12, 14, 16, 18}, ys[] = {19, 18, 17, 16};
  for (int i = 0; i < 4; ++i) {
    const auto& m = v[static_cast<size_t>(i + 2)];
    EXPECT_EQ(m.mouse.x, xs[i]);
    EXPECT_EQ(m.mouse.y, ys[i]);
    EXPECT_EQ(m.delta.x, 2);
    EXPECT_EQ(m.delta.y, -1);
    EXPECT_TRUE(m.down[0] && !m.clicked[0]);
  }
  EXPECT_TRUE(v[6].released[0] && !v[6].down[0]);
  EXPECT_EQ(v[7].mouse.x, 18);
  EXPECT_EQ(v[7].mouse.y, 16);
  EXPECT_FALSE(v[7].released[0] || v[7].down[0]);
  EXPECT_TRUE(dragInput(2, 1, 0, 0, 1, 1)[1].clicked[2]);
}

TEST_F(SelftestTest, NonFiniteMetricsAndEmptyListsInTheText) {
  const nlohmann::json v = {{"a", std::nan("")}, {"b", HUGE_VAL}, {"c", -HUGE_VAL}, {"d", nlohmann::json::array()}};
  EXPECT_EQ(encodeMetrics(v), "{\n  \"a\": \"NaN\",\n  \"b\": \"+Inf\",\n  \"c\": \"-Inf\",\n  \"d\": null\n}");
}

std::vector<std::string> Names(const std::vector<selftestStep>& steps) {
  std::vector<std::string> n;
  for (const auto& s : steps) n.push_back(s.name);
  return n;
}

size_t Shots(const std::vector<selftestStep>& steps) {
  return static_cast<size_t>(std::count_if(steps.begin(), steps.end(), [](const auto& s) { return !s.shot.empty(); }));
}

TEST_F(SelftestTest, TheCatalogueForEachProfile) {
  App& teach = MakeSample("teach");
  auto t = NewSelftest(teach, ".");
  ASSERT_EQ(t->steps.size(), 109u);
  EXPECT_EQ(Names(t->steps)[0], "load");
  EXPECT_EQ(Names(t->steps)[1], "teach-legacy");
  EXPECT_EQ(Names(t->steps)[2], "teach-start");
  EXPECT_EQ(Shots(t->steps), 52u);
  EXPECT_EQ(t->out, std::filesystem::current_path().string() + "/") << "screenshots are listed by absolute paths";

  App& studio = MakeSample("studio");
  auto s = NewSelftest(studio, ".");
  const std::vector<std::string> order = {
      "load", "light-dark-zh", "interact-viewer", "interact-pan", "interact-shift-zoom-in",
      "interact-shift-zoom-out", "interact-measure", "defect-dark-zh", "interact-defect-rect",
      "interact-defect-ellipse", "interact-defect-polygon", "defect-light-en", "light-light-ko", "defect-color-red",
      "defect-color-green", "defect-color-blue", "palette-caps", "palette-focus", "palette-focus-off", "select-setup",
      "select-pick", "select-ctrl", "select-rect", "select-edit", "select-caps", "product-variation", "product-off",
      "product-on", "studio-save", "studio-warp", "studio-warp-reset", "studio-scenario", "update-check",
      "studio-login"};
  EXPECT_EQ(Names(s->steps), order);
  EXPECT_EQ(Shots(s->steps), 13u);

  App& linked = MakeSample("teach");
  linked.live = std::make_unique<liveLink>();
  linked.live->cli = newLiveClient("127.0.0.1:1", std::string(kTeachHello));  // dials nothing that answers
  auto l = NewSelftest(linked, ".");
  ASSERT_EQ(l->steps.size(), 110u);
  EXPECT_EQ(l->steps.back().name, "live");
  EXPECT_EQ(l->steps.back().shot, "native-live.png");

  size_t neither = 0;
  for (const auto& st : catalogueSteps()) {
    EXPECT_FALSE(studioOnlySteps.contains(st.name) && teachOnlySteps.contains(st.name)) << st.name;
    neither += !studioOnlySteps.contains(st.name) && !teachOnlySteps.contains(st.name);
    if (!st.shot.empty()) { EXPECT_TRUE(st.shot.starts_with("native-")) << st.shot; }
  }
  EXPECT_EQ(catalogueSteps().size(), 132u);
  EXPECT_EQ(neither, 11u);
  EXPECT_EQ(studioOnlySteps.size(), 23u);
  EXPECT_EQ(teachOnlySteps.size(), 98u);
}

TEST_F(SelftestTest, FilterAndInsertKeepTheOrder) {
  studioOnlySteps = {"studio-output", "lighting"};
  teachOnlySteps = {"teach-legacy"};
  const std::vector<selftestStep> steps = {{"load"}, {"studio-output"}, {"teach-legacy"}, {"lighting"}, {"end"}};
  const struct {
    const char* profile;
    std::vector<std::string> want;
  } cases[] = {
      {"teach", {"load", "teach-legacy", "end"}},
      {"studio", {"load", "studio-output", "lighting", "end"}},
  };
  for (const auto& c : cases) {
    App& a = MakeSample(c.profile);
    const auto before = Clock::now();
    auto d = NewSelftest(a, out.path().string(), steps);
    EXPECT_EQ(Names(d->steps), c.want) << c.profile;
    EXPECT_GE(d->deadline, before + kSelftestLimit);
    EXPECT_LE(d->deadline, Clock::now() + kSelftestLimit);
  }
  std::vector<selftestStep> list = {{"a"}, {"b"}, {"b"}};
  insertBefore(list, {"x"}, "b");
  insertBefore(list, {"y"}, "none");
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "x", "b", "b", "y"}));
}

TEST_F(SelftestTest, FamiliesBindTheirStepsAndThePasswordIsReadOnce) {
  int entered = 0;
  registerSelftestFamily("test", [&entered](Selftest&) {
    return std::vector<selftestStep>{{"load", [&entered](App&) { ++entered; }, "ignored.png"}};
  });
  ::setenv(kAdminPasswordVar, "pw", 1);
  App& a = MakeSample("teach");
  auto st = NewSelftest(a, ".");
  EXPECT_EQ(std::getenv(kAdminPasswordVar), nullptr);
  EXPECT_EQ(st->adminPassword, std::optional<std::string>("pw"));
  ASSERT_TRUE(st->steps[0].enter);
  st->steps[0].enter(a);
  EXPECT_EQ(entered, 1);
  EXPECT_TRUE(st->steps[0].shot.empty()) << "the catalogue's shot stays";
  ::setenv(kAdminPasswordVar, "", 1);
  EXPECT_FALSE(NewSelftest(a, ".")->adminPassword);
}

}  // namespace
}  // namespace quev::app
