// The golden board, user-mask and focus steps on the real pages of the demo sample, headless,
// with synchronous jobs: one clean chain from "flow-attach" to "defect-focus-reset", then faulty
// states built on what it left, each named by its check.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "access/login.hpp"
#include "app/app_fixture_test.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/frame_driver.hpp"
#include "app/golden/golden_board.hpp"
#include "app/golden/golden_board_access.hpp"
#include "app/selftest.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/golden_steps.hpp"
#include "app/startup/startup.hpp"
#include "app/text.hpp"
#include "common/temp_dir.hpp"
#include "golden/store.hpp"

namespace quev::app::selftest {
namespace {

namespace fs = std::filesystem;
namespace g = quev::golden;
using access_ = golden::detail::goldenBoardAccess;

// The catalogue's steps from "flow-attach" to "defect-focus-reset", after the load and the park.
std::vector<std::string> chainNames() {
  std::vector<std::string> v = {"load", "teach-legacy"};
  bool in = false;
  for (const catalogueRow& r : selftestCatalogue()) {
    if (r.name == "flow-attach") in = true;
    if (in) v.emplace_back(r.name);
    if (r.name == "defect-focus-reset") break;
  }
  return v;
}

class GoldenWalkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    startup::StartUp();
    out = std::make_unique<common::TempDir>("quev-golden-walk");
    app = NewApp(config::Default(testing::SampleMachineOf<mkref::Size::Demo>()), "", "light", std::string(kTeach),
                 Jobs::Mode::Synchronous);
    frames = std::make_unique<headlessFrames>(*app);
    frames->Window().title = WindowTitle(std::string(kTeach));
    frames->Window().backBuffer = ui::RGBFrame{2, 2, std::vector<uint8_t>(12, 90)};
    app->LoadModel(0);
  }
  static void TearDownTestSuite() {
    app.reset();
    frames.reset();
    out.reset();
    startup::StartUp();
  }
  void TearDown() override { startup::StartUp(); }

  // A fresh driver (its noted values start over) over the named catalogue steps, in catalogue order.
  static Selftest& Start(const std::set<std::string>& names) {
    app->selftest = NewSelftest(*app, out->path().string());
    Selftest& st = *app->selftest;
    std::erase_if(st.steps, [&](const selftestStep& s) { return !names.contains(s.name); });
    st.stdOut = &sink;
    return st;
  }
  static selftestStep& StepOf(Selftest& st, std::string_view name) {
    for (selftestStep& s : st.steps)
      if (s.name == name) return s;
    ADD_FAILURE() << "no step " << name;
    return st.steps.front();
  }
  static void Run() {
    for (int i = 0; i < 40000 && !app->selftest->finished; ++i) {
      frames->Frame();
      app->selftest->AfterRender();
    }
    ASSERT_TRUE(app->selftest->finished);
  }
  // The clean chain, once per test program; the fault rows start from what it left.
  static const nlohmann::json& Chain() {
    static const nlohmann::json results = [] {
      std::vector<std::string> names = chainNames();
      Selftest& st = Start({names.begin(), names.end()});
      EXPECT_EQ(st.steps.size(), names.size());
      const auto t0 = std::chrono::steady_clock::now();
      Run();
      std::cout << "golden chain " << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()
                << " s\n";
      EXPECT_EQ(st.errors, std::vector<std::string>{});
      return st.results;
    }();
    return results;
  }
  static golden::goldenBoard& Board() { return *golden::goldenBoardOf(app.get()); }
  static defect::DefectPanel& Page() { return *defect::defectPanelOf(app.get()); }

  static inline std::unique_ptr<common::TempDir> out;
  static inline std::unique_ptr<App> app;
  static inline std::unique_ptr<headlessFrames> frames;
  static inline std::ostringstream sink;
};

// The chain's metrics and what it left. One test runs the chain and then the faulty states on
// what it left: each test is a process of its own, and the chain is the costly part. A copy, not a
// const reference: a metric the chain failed to write then reads as null and fails its check
// instead of aborting the run.
void ExpectChainValues(nlohmann::json r, App& app, const fs::path& out) {
  ASSERT_TRUE(r.contains("defect-focus-reset"));
  EXPECT_GT(r["golden-attach"]["metalPx"].get<int64_t>(), 0);
  EXPECT_GT(r["golden-attach"]["srPx"].get<int64_t>(), 0);
  const std::string msg = r["golden-attach"]["message"];
  EXPECT_TRUE(msg == "golden.msg.auto" || msg == "golden.msg.fallback") << msg;
  EXPECT_GT(r["golden-padding"]["bandPx"].get<int64_t>(), 0);
  EXPECT_GT(r["golden-morph"]["before"].get<int64_t>(), r["golden-morph"]["after"].get<int64_t>());
  EXPECT_EQ(r["golden-undo"]["count"], r["golden-range"]["count"]);
  EXPECT_LT(r["golden-srinset"]["srPx"].get<int64_t>(), r["golden-srinset"]["before"].get<int64_t>());
  const fs::path dir = out / "golden-board";
  EXPECT_EQ(r["golden-save"]["dir"], dir.string());
  auto stored = g::Load(dir);
  ASSERT_TRUE(stored) << stored.error().Message();
  EXPECT_EQ(stored->Metal->Count(), r["golden-save"]["count"].get<int64_t>());
  EXPECT_EQ(r["golden-save"]["count"], r["golden-area"]["count"]);  // the mask it saved
  EXPECT_EQ(r["golden-load"]["count"], r["golden-save"]["count"]);
  golden::goldenBoard& board = *golden::goldenBoardOf(&app);
  EXPECT_EQ(board.Dir().find(out.string()), std::string::npos) << "the override outlived the load";
  EXPECT_EQ(r["golden-inspect"]["edgeMargin"], 0);
  EXPECT_EQ(r["golden-e2e-good"]["defects"], 0);
  EXPECT_EQ(r["golden-e2e-defects"]["autoStrokes"], 10);
  EXPECT_GE(r["golden-e2e-defects"]["detected"].get<int64_t>(), 7);
  EXPECT_LE(r["golden-e2e-defects"]["extra"].get<int64_t>(), 6);
  EXPECT_EQ(r["defect-usermask-draw"]["regions"], 1);
  EXPECT_EQ(r["defect-usermask-draw"]["userSRPx"], 0);
  EXPECT_EQ(r["golden-user-sr-region"]["regions"], 2);
  EXPECT_EQ(r["golden-user-sr-region"]["userMetalPx"], r["defect-usermask-draw"]["userMetalPx"]);
  EXPECT_EQ(r["golden-user-clear"]["userMetalPx"], 0);
  EXPECT_EQ(r["golden-user-clear"]["userSRPx"], 0);
  EXPECT_LE(r["golden-user-sr-removes"]["defects"].get<int64_t>(),
            r["golden-user-sr-removes"]["base"].get<int64_t>() - 1);
  EXPECT_EQ(r["golden-user-restore"]["defects"], r["golden-user-restore"]["base"]);
  EXPECT_EQ(r["defect-focus-metal"]["tint"], true);
  EXPECT_EQ(r["defect-focus-dark"]["bright"].get<int64_t>() + r["defect-focus-dark"]["dark"].get<int64_t>(),
            r["defect-focus-dark"]["all"].get<int64_t>());
  EXPECT_EQ(r["defect-focus-reset"]["target"], 0);
  EXPECT_FALSE(app.align->Armed);
  // The capture folder's board is never touched.
  EXPECT_FALSE(fs::exists(fs::path(board.Dir())));
}

}  // namespace
}  // namespace quev::app::selftest

namespace quev::app::selftest {
namespace {

// The board's worker with one kind of operation changed; the real one comes back at the end of the row.
using workFn = std::function<common::Result<golden::goldenResult>(const golden::goldenInput&)>;
workFn faultyWork(workFn real, golden::goldenOpKind kind,
                  std::function<void(golden::goldenInput&, golden::goldenResult*)> change) {
  return [real = std::move(real), kind, change = std::move(change)](const golden::goldenInput& in) {
    if (in.op.kind != kind) return real(in);
    golden::goldenInput c = in;
    change(c, nullptr);
    auto r = real(c);
    if (r) change(c, &*r);
    return r;
  };
}

// Wraps a step's enter or check with something done before (and after) it.
void before(selftestStep& s, std::function<void(App&)> f) {
  s.enter = [e = s.enter, f](App& a) {
    f(a);
    if (e) e(a);
  };
}
void afterEnter(selftestStep& s, std::function<void(App&)> f) {
  s.enter = [e = s.enter, f](App& a) {
    if (e) e(a);
    f(a);
  };
}
void beforeCheck(selftestStep& s, std::function<void(Selftest&)> f) {
  s.check = [c = s.check, f](Selftest& st) {
    f(st);
    return c(st);
  };
}

g::Region rectRegion(g::Target t, double x, double y, double side) {
  return g::Region{t, g::Shape{g::ShapeKind::Rect, {x, y}, {x + side, y + side}, {}}};
}

TEST_F(GoldenWalkTest, ChainPassesThenFaultyStatesAreNamed) {
  ExpectChainValues(Chain(), *app, out->path());
  golden::goldenBoard& b = Board();
  const workFn real = access_::work(b);
  const fs::path boardDir = out->path() / "golden-board";
  // What a row took from the board behind its back, given back when the row ends.
  g::UserMask kept;
  golden::ImagePtr keptSrc;
  golden::DerivedPtr keptDerived;
  struct row {
    const char* name;
    std::set<std::string> steps;
    std::function<void(Selftest&)> fault;
    std::string want;  // the first error, exactly; "…" stands for a count
    std::function<void(Selftest&)> after = {};
  };
  const row rows[] = {
      {"no Korean title",
       {"golden-i18n-ko"},
       [](Selftest&) {
         ResetTexts();
         Messages({{"tab.golden", "金板"}}, {{"tab.golden", "Golden Board"}}, {{"tab.align", "정렬"}});
       },
       "golden-i18n-ko: golden-i18n-ko: untranslated title \"金板\""},
      {"range keeps the mask; base low 250 wants 255",
       {"golden-attach", "golden-range"},
       [&](Selftest& st) {
         access_::work(b) =
             faultyWork(real, golden::goldenOpRange, [](golden::goldenInput& in, golden::goldenResult* r) {
               if (r) r->metal = in.metal;
             });
         beforeCheck(StepOf(st, "golden-attach"), [&](Selftest&) { b.SetRange(250, 255, false); });
       },
       "golden-range: golden-range: the mask is not the threshold of the picture",
       [&](Selftest&) { EXPECT_EQ(b.Range().lo, 255); }},
      {"morph queues nothing",
       {"golden-attach", "golden-morph"},
       [&](Selftest& st) {
         // The erosion's job is dropped as if it never was.
         afterEnter(StepOf(st, "golden-morph"), [&](App&) {
           ++access_::gen(b);
           access_::running(b) = false;
         });
       },
       "golden-morph: golden-morph: nothing to undo after Erode"},
      {"derive erodes by padding - 1",
       {"golden-padding"},
       [&](Selftest&) {
         access_::work(b) =
             faultyWork(real, golden::goldenOpDerive, [](golden::goldenInput& in, golden::goldenResult* r) {
               if (!r) in.padding -= 1;
             });
       },
       "golden-padding: golden-padding: the inspected mask is not the drawn mask eroded by 6"},
      {"AddShape ignores minGV",
       {"golden-add-mingv"},
       [&](Selftest&) {
         access_::work(b) =
             faultyWork(real, golden::goldenOpAddShape, [](golden::goldenInput& in, golden::goldenResult* r) {
               if (!r) in.op.minGV = 0;
             });
       },
       "golden-add-mingv: golden-add-mingv: … added pixels are darker than the minimum grey value"},
      {"no board for the padding",
       {"golden-padding"},
       [](Selftest& st) { st.golden = std::move(st.a.golden); },
       "golden-padding: golden-padding: no golden board",
       [](Selftest& st) { st.a.golden = std::move(st.golden); }},
      {"a board without its picture",
       {"golden-add-mingv"},
       [&](Selftest& st) {
         beforeCheck(StepOf(st, "golden-add-mingv"),
                     [&](Selftest&) { keptSrc = std::exchange(access_::src(b), nullptr); });
       },
       "golden-add-mingv: golden-add-mingv: the board has no picture",
       [&](Selftest&) { access_::src(b) = keptSrc; }},
      {"a board without derived masks",
       {"golden-srinset"},
       [&](Selftest& st) {
         beforeCheck(StepOf(st, "golden-srinset"),
                     [&](Selftest&) { keptDerived = std::exchange(access_::derived(b), nullptr); });
       },
       "golden-srinset: golden-srinset: no derived masks",
       [&](Selftest&) { access_::derived(b) = keptDerived; }},
      {"edge margin 6 despite the board",
       {"golden-inspect"},
       [&](Selftest& st) {
         before(StepOf(st, "golden-inspect"), [](App& a) {
           for (inspect::Params& p : defect::defectPanelOf(&a)->inspectParams) p.EdgeMargin = 6;
         });
       },
       "golden-inspect: golden-inspect: edge margin 6 with a golden board, want 0 (the padding does that job)",
       [](Selftest& st) {
         for (inspect::Params& p : defect::defectPanelOf(&st.a)->inspectParams) p.EdgeMargin = 0;
       }},
      {"6 of 10 tiny defects detected",
       {"golden-e2e-good", "golden-e2e-defects"},
       [](Selftest& st) {
         // Four of the automatic strokes are no longer rendered, so nothing marks them.
         afterEnter(StepOf(st, "golden-e2e-defects"), [](App& a) {
           defect::DefectPanel& dp = *defect::defectPanelOf(&a);
           int off = 0;
           for (defect::strokeEntry& e : dp.strokes)
             if (e.isAuto && off < 4) {
               e.enabled = false;
               ++off;
             }
           ++dp.renderRev;
           dp.RunInspect();
         });
       },
       "golden-e2e-defects: golden-e2e-defects: 6 of 10 tiny defects detected, want >= 7",
       [](Selftest& st) {
         const auto& m = st.results["golden-e2e-defects"];
         EXPECT_EQ(m["pass"], false);
         EXPECT_EQ(m["autoStrokes"], 10);
         EXPECT_EQ(m["detected"], 6);
         EXPECT_EQ(m["extra"], m["defects"].get<int64_t>() - 6);
         EXPECT_FALSE(st.a.align->Armed);
       }},
      {"focus sr while drawing",
       {"defect-usermask-ready", "defect-usermask-draw"},
       [](Selftest& st) {
         afterEnter(StepOf(st, "defect-usermask-draw"),
                    [](App& a) { defect::defectPanelOf(&a)->focus.target = g::Target::SR; });
       },
       "defect-usermask-draw: defect-usermask-draw: region target sr, want metal"},
      {"all 256 regions used",
       {"defect-usermask-draw"},
       [&](Selftest&) {
         g::UserMask full;
         for (size_t i = 0; i < g::kMaxRegions; ++i)
           full.Regions.push_back(rectRegion(g::Target::SR, static_cast<double>(i), 0, 1));
         kept = std::exchange(access_::user(b), full);
       },
       "defect-usermask-draw: defect-usermask-draw: 256 regions, want 1",
       [&](Selftest& st) {
         EXPECT_EQ(st.a.hint, T("defect.usermask.full", "n", "256"));
         EXPECT_EQ(b.UserMask().Regions.size(), g::kMaxRegions);
         access_::user(b) = kept;
       }},
      {"region edit forgets the learning",
       {"golden-user-clear", "golden-user-baseline", "golden-user-sr-removes"},
       [](Selftest& st) {
         beforeCheck(StepOf(st, "golden-user-sr-removes"),
                     [](Selftest& s) { defect::defectPanelOf(&s.a)->learned = {}; });
       },
       "golden-user-sr-removes: golden-user-sr-removes: the UserMask edit made the detection forget its intervals"},
      {"restore with a count that differs",
       {"golden-user-clear", "golden-user-baseline", "golden-user-restore"},
       [](Selftest& st) {
         before(StepOf(st, "golden-user-restore"), [](App& a) {
           defect::DefectPanel& dp = *defect::defectPanelOf(&a);
           for (defect::strokeEntry& e : dp.strokes)
             if (e.isAuto) {
               e.enabled = false;
               break;
             }
           ++dp.renderRev;
         });
       },
       "golden-user-restore: golden-user-restore: … again",
       [](Selftest& st) { EXPECT_FALSE(st.a.align->Armed); }},
      {"baseline without an SR defect",
       {"golden-user-baseline", "golden-user-metal-keeps-sr", "golden-user-sr-removes"},
       [](Selftest& st) {
         beforeCheck(StepOf(st, "golden-user-baseline"), [](Selftest& s) {
           defect::DefectPanel& dp = *defect::defectPanelOf(&s.a);
           auto rep = std::make_shared<inspect::Report>(*dp.lastReport);
           std::erase_if(rep->Defects, [](const inspect::Defect& d) { return d.Material == inspect::Material::Sr; });
           dp.lastReport = rep;
         });
       },
       "golden-user-baseline: golden-user-baseline: no SR defect in the report (Metal 0, SR 0, Open 0, Base 0), "
       "cannot place the region",
       [&](Selftest& st) {
         ASSERT_EQ(st.errors.size(), 3u);
         EXPECT_EQ(st.errors[1],
                   "golden-user-metal-keeps-sr: golden-user-metal-keeps-sr: no SR defect inside the Metal "
                   "region any more");
         EXPECT_TRUE(st.errors[2].starts_with("golden-user-sr-removes: golden-user-sr-removes: ")) << st.errors[2];
         EXPECT_TRUE(st.errors[2].ends_with(" defects, want at most -1")) << st.errors[2];
         EXPECT_TRUE(b.UserMask().Regions.empty());  // the zero-size regions were refused
       }},
      {"tint not refreshed",
       {"defect-focus-metal", "defect-focus-sr"},
       [](Selftest& st) {
         StepOf(st, "defect-focus-sr").enter = [](App& a) {
           defect::DefectPanel& dp = *defect::defectPanelOf(&a);
           dp.focus.target = g::Target::SR;
           dp.focusCache = {};
         };
       },
       "defect-focus-sr: defect-focus-sr: shown tint {on:true target:metal rev:…",
       [&](Selftest& st) {
         const std::string rev = std::to_string(b.Rev());
         EXPECT_EQ(st.errors[0], "defect-focus-sr: defect-focus-sr: shown tint {on:true target:metal rev:" + rev +
                                     "}, want {on:true target:sr rev:" + rev + "}");
       }},
      {"a region left over",
       {"defect-focus-usermask-target"},
       [&](Selftest& st) {
         before(StepOf(st, "defect-focus-usermask-target"), [&](App&) {
           const g::Region r = rectRegion(g::Target::SR, 40, 40, 30);
           b.AddUserRegion(r.Target, r.Shape);
         });
       },
       "defect-focus-usermask-target: defect-focus-usermask-target: 2 regions, want 1"},
      {"unreadable saved board",
       {"golden-save"},
       [&](Selftest& st) {
         beforeCheck(StepOf(st, "golden-save"),
                     [&](Selftest&) { std::ofstream(boardDir / g::kDescriptionFile, std::ios::trunc) << "{"; });
       },
       "golden-save: golden-save: …",
       [&](Selftest& st) {
         auto loaded = g::Load(boardDir);
         ASSERT_FALSE(loaded);
         EXPECT_EQ(st.errors[0], "golden-save: golden-save: " + loaded.error().Message());
       }},
      {"saved board of another size",
       {"golden-load"},
       [&](Selftest&) {
         g::Board small;
         small.Model = app->Scene->Info.ID;
         small.Settings = {0, 128, 255, false, 4, 4};
         small.Metal = g::NewMask(10, 10);
         ASSERT_TRUE(g::Save(b.Dir(), small));
       },
       "golden-load: golden-load: the loaded mask differs from the saved one",
       [&](Selftest&) {
         EXPECT_TRUE(b.Message().err);
         b.SetDirOver({});
       }},
      {"no board",
       {"defect-focus-reset"},
       [&](Selftest& st) { st.golden = std::move(st.a.golden); },
       "defect-focus-reset: defect-focus-reset: no golden board",
       [](Selftest& st) { st.a.golden = std::move(st.golden); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    Selftest& st = Start(r.steps);
    ASSERT_EQ(st.steps.size(), r.steps.size());
    r.fault(st);
    Run();
    access_::work(b) = real;
    ASSERT_FALSE(st.errors.empty());
    if (const size_t at = r.want.find("…"); at != std::string::npos) {
      EXPECT_TRUE(st.errors[0].starts_with(r.want.substr(0, at))) << st.errors[0];
      EXPECT_TRUE(st.errors[0].ends_with(r.want.substr(at + std::string_view("…").size()))) << st.errors[0];
    } else {
      EXPECT_EQ(st.errors[0], r.want);
    }
    if (r.after) r.after(st);
    startup::StartUp();  // the texts a row changed
  }
}

TEST(GoldenVerdictTest, DetectedAndExtraDefects) {
  const struct {
    e2eCounts c;
    std::string err;
    bool metrics;
  } cases[] = {
      {{10, 8, 9}, "", true},
      {{10, 6, 6}, "golden-e2e-defects: 6 of 10 tiny defects detected, want >= 7", true},
      {{10, 7, 14}, "golden-e2e-defects: 7 extra defects, want <= 6", true},
      {{9, 9, 9}, "golden-e2e-defects: 9 auto strokes, want 10", false},
  };
  for (const auto& c : cases) {
    const checkResult r = e2eVerdict(c.c);
    EXPECT_EQ(r.err, c.err);
    if (!c.metrics) {
      EXPECT_TRUE(r.metrics.empty());
      continue;
    }
    EXPECT_EQ(r.metrics["autoStrokes"], c.c.autoStrokes);
    EXPECT_EQ(r.metrics["detected"], c.c.detected);
    EXPECT_EQ(r.metrics["defects"], c.c.defects);
    EXPECT_EQ(r.metrics["extra"], c.c.defects - c.c.detected);
  }
}

}  // namespace
}  // namespace quev::app::selftest
