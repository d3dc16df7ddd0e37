// The golden board steps: first build, grey range, morphology, undo, padding, SR inset, drawn
// and erased shapes, minimum grey value, area threshold, save and load, the title in three
// languages, and the inspection against the board, on a defect-free and on a defective unit.
#include "app/selftest/golden_steps.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/golden/golden_panel.hpp"
#include "app/selftest/board_phrases.hpp"
#include "app/selftest/board_verbs.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/pages.hpp"
#include "common/format.hpp"
#include "golden/derived.hpp"
#include "golden/store.hpp"

namespace quev::app::selftest {

namespace {

namespace g = quev::golden;
using golden::goldenBoard;
using golden::GoldenPanel;

// What one step notes for a later one; zero or none until the noting step passes.
struct goldenNotes {
  int baseLow = 0;
  g::MaskPtr beforeErode;
  int64_t srBefore = 0;
  int64_t metalBefore = 0;
  std::string boardDir;
  g::MaskPtr savedMask;
};

GoldenPanel* goldenPage(Selftest& st) { return dynamic_cast<GoldenPanel*>(st.panel(golden::kGoldenPageID)); }

std::string activeID(const App& a) {
  const Panel* p = a.ActivePanel();
  return p ? p->ID() : std::string();
}

// The whole picture as one rectangle; erasing it empties the Metal mask.
g::Shape wholePicture(const App& a) {
  g::Shape s;
  s.Kind = g::ShapeKind::Rect;
  s.P0 = {0, 0};
  s.P1 = {static_cast<double>(sceneW(a)), static_cast<double>(sceneH(a))};
  return s;
}

void eraseWhole(App& a) {
  if (goldenBoard* b = boardIn(a)) b->EraseShape(wholePicture(a));
}

// The golden page's tool, frame shape and (when given) minimum grey value.
void pageTool(Selftest& st, golden::goldenTool tool, ui::FrameKind shape, std::optional<int> minGV) {
  GoldenPanel* p = goldenPage(st);
  if (!p) return;
  if (minGV) p->minGV = *minGV;
  p->setTool(tool);
  p->setShape(shape);
}

std::vector<ui::viewerInput> polygonInput(Selftest& st) {
  const ImVec2 c = st.canvasCenter();
  const ImVec2 pts[] = {{c.x + 20, c.y + 30}, {c.x + 120, c.y + 30}, {c.x + 70, c.y + 110}};
  const auto at = [](ImVec2 p) {
    ui::viewerInput in;
    in.mouse = p;
    in.hovered = true;
    return in;
  };
  std::vector<ui::viewerInput> v;
  for (const ImVec2& p : pts) {
    ui::viewerInput press = at(p);
    press.clicked[0] = press.down[0] = true;
    v.push_back(press);
    ui::viewerInput rel = at(p);
    rel.released[0] = true;
    v.push_back(rel);
  }
  ui::viewerInput close = at(pts[2]);
  close.clicked[1] = close.down[1] = true;
  v.push_back(close);
  ui::viewerInput rel = at(pts[2]);
  rel.released[1] = true;
  v.push_back(rel);
  v.push_back(at(pts[2]));
  return v;
}

std::vector<ui::viewerInput> rectDrag(Selftest& st) {
  const ImVec2 c = st.canvasCenter();
  return dragInput(0, 4, c.x - 40, c.y - 30, 80, 60);
}

selftestStep attachStep(Selftest& st, std::shared_ptr<goldenNotes> n) {
  selftestStep s{"golden-attach"};
  s.enter = [&st](App& a) {
    darkZh(a);
    if (!a.golden && st.golden) a.golden = std::move(st.golden);
    if (a.golden) a.golden->modelLoaded(a.Scene);
    if (auto* dp = defect::defectPanelOf(&a)) {
      for (inspect::Params& p : dp->inspectParams) p = dp->freshParams();
      dp->learned = {};
    }
    gotoPage(a, golden::kGoldenPageID);
  };
  s.check = [n](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-attach";
    App& a = st.a;
    goldenBoard* b = boardIn(a);
    if (!b || !b->Ready()) return stepError(step, "the golden board is not ready");
    if (activeID(a) != golden::kGoldenPageID) return stepError(step, "the golden page is not shown");
    if (!a.Viewer || !a.Viewer->HasImage()) return stepError(step, "the viewer shows no picture");
    const auto [pw, ph] = a.Viewer->ImageSize();
    if (pw != sceneW(a) || ph != sceneH(a))
      return stepError(step, fmt::format("picture {}x{}, want {}x{}", pw, ph, sceneW(a), sceneH(a)));
    const auto d = b->Derived();
    if (!d || d->metalPx <= 0 || d->srPx <= 0) return stepError(step, fmt::format("empty masks ({})", derivedForm(d)));
    const int64_t drawn = count(b->Metal());
    if (d->metalPx + d->bandPx != drawn)
      return stepError(step, fmt::format("metal {} + band {} != drawn {}", d->metalPx, d->bandPx, drawn));
    if (b->Padding() != 4 || b->SRInset() != 4)
      return stepError(step, fmt::format("padding {} inset {}, want the defaults", b->Padding(), b->SRInset()));
    const golden::boardMessage m = b->Message();
    if (m.err || (m.key != "golden.msg.auto" && m.key != "golden.msg.fallback"))
      return stepError(step, fmt::format("message {} (error {})", common::Quote(m.key), m.err));
    const golden::grayRange r = b->Range();
    n->baseLow = r.lo;
    return {{{"metalPx", d->metalPx},
             {"bandPx", d->bandPx},
             {"srPx", d->srPx},
             {"range", fmt::format("{}..{} out={}", r.lo, r.hi, r.out)},
             {"message", m.key},
             {"registered", b->Geometry() && b->Geometry()->registered}},
            ""};
  };
  return s;
}

selftestStep rangeStep(std::shared_ptr<goldenNotes> n) {
  selftestStep s{"golden-range"};
  s.enter = [](App& a) {
    goldenBoard* b = boardIn(a);
    if (!b) return;
    const golden::grayRange r = b->Range();
    const int lo = std::clamp(r.lo + 10, 0, 255);
    b->SetRange(lo, std::max(r.hi, lo), r.out);
  };
  s.check = [n](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-range";
    goldenBoard* b = boardIn(st.a);
    const golden::grayRange r = b ? b->Range() : golden::grayRange{};
    const int want = std::clamp(n->baseLow + 10, 0, 255);
    if (r.lo != want) return stepError(step, fmt::format("low {}, want {}", r.lo, want));
    if (!b) return noBoard(step);
    const golden::ImagePtr& src = b->Source();
    if (!src) return noPicture(step);
    const g::Mask threshold =
        g::Threshold(src->Data, src->Width, src->Height, static_cast<uint8_t>(r.lo), static_cast<uint8_t>(r.hi), r.out);
    if (!sameMask(&threshold, b->Metal().get())) return stepError(step, "the mask is not the threshold of the picture");
    return {{{"count", count(b->Metal())}}, ""};
  };
  return s;
}

selftestStep morphStep(std::shared_ptr<goldenNotes> n) {
  selftestStep s{"golden-morph"};
  s.enter = [n](App& a) {
    goldenBoard* b = boardIn(a);
    n->beforeErode = b ? b->Metal() : nullptr;
    if (b) b->Morph(golden::morphErode, 2);
  };
  s.check = [n](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-morph";
    goldenBoard* b = boardIn(st.a);
    if (!b || !b->CanUndo()) return stepError(step, "nothing to undo after Erode");
    const int64_t before = count(n->beforeErode), after = count(b->Metal());
    if (before > 0 && after >= before) return stepError(step, fmt::format("Erode kept {} of {} pixels", after, before));
    return {{{"before", before}, {"after", after}}, ""};
  };
  return s;
}

selftestStep undoStep(std::shared_ptr<goldenNotes> n) {
  selftestStep s{"golden-undo"};
  s.enter = [](App& a) {
    if (goldenBoard* b = boardIn(a)) b->Undo();
  };
  s.check = [n](Selftest& st) -> checkResult {
    goldenBoard* b = boardIn(st.a);
    const g::MaskPtr metal = b ? b->Metal() : nullptr;
    if (!sameMask(metal.get(), n->beforeErode.get()))
      return stepError("golden-undo", "Undo did not bring the earlier mask back");
    return {{{"count", count(metal)}}, ""};
  };
  return s;
}

// The board and its derived masks, or the check's missing-state failure.
struct boardState {
  goldenBoard* b = nullptr;
  std::shared_ptr<const golden::goldenDerived> d;
  std::optional<checkResult> missing;
};

boardState derivedOf(App& a, std::string_view step) {
  boardState s;
  s.b = boardIn(a);
  if (!s.b) {
    s.missing = noBoard(step);
  } else if (!(s.d = s.b->Derived())) {
    s.missing = noDerived(step);
  }
  return s;
}

selftestStep paddingStep() {
  selftestStep s{"golden-padding"};
  s.enter = [](App& a) {
    if (goldenBoard* b = boardIn(a)) b->SetPadding(6);
  };
  s.check = [](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-padding";
    const boardState bs = derivedOf(st.a, step);
    if (bs.missing) return *bs.missing;
    const g::MaskPtr& metal = bs.b->Metal();
    const std::optional<g::Mask> want = g::InspectMetal(metal.get(), 6);
    if (!sameMask(g::Ptr(want), bs.d->metalInspect.get()))
      return stepError(step, "the inspected mask is not the drawn mask eroded by 6");
    if (bs.d->bandPx <= 0 && count(metal) > 0) return stepError(step, "no padding band");
    return {{{"metalPx", bs.d->metalPx}, {"bandPx", bs.d->bandPx}}, ""};
  };
  return s;
}

selftestStep paddingZeroStep() {
  selftestStep s{"golden-padding-zero"};
  s.enter = [](App& a) {
    if (goldenBoard* b = boardIn(a)) b->SetPadding(0);
  };
  s.check = [](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-padding-zero";
    const boardState bs = derivedOf(st.a, step);
    if (bs.missing) return *bs.missing;
    const int64_t drawn = count(bs.b->Metal());
    if (bs.d->bandPx != 0 || drawn != bs.d->metalPx)
      return stepError(step, fmt::format("band {}, inspected {} of {}", bs.d->bandPx, bs.d->metalPx, drawn));
    return {{{"metalPx", bs.d->metalPx}}, ""};
  };
  return s;
}

selftestStep srInsetStep(std::shared_ptr<goldenNotes> n) {
  selftestStep s{"golden-srinset"};
  s.enter = [n](App& a) {
    goldenBoard* b = boardIn(a);
    if (!b) return;
    b->SetPadding(4);
    // The re-derive just queued has not run: the count belongs to the settings before.
    const auto d = b->Derived();
    n->srBefore = d ? d->srPx : 0;
    b->SetSRInset(12);
  };
  s.check = [n](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-srinset";
    const boardState bs = derivedOf(st.a, step);
    if (bs.missing) return *bs.missing;
    if (bs.d->srPx >= n->srBefore)
      return stepError(step, fmt::format("SR {} px with inset 12, {} px with the default", bs.d->srPx, n->srBefore));
    return {{{"srPx", bs.d->srPx}, {"before", n->srBefore}}, ""};
  };
  return s;
}

int64_t metalCount(App& a) {
  goldenBoard* b = boardIn(a);
  return b ? count(b->Metal()) : 0;
}

selftestStep addRectStep(Selftest& st, std::shared_ptr<goldenNotes> n) {
  selftestStep s{"golden-add-rect"};
  s.enter = [&st](App& a) {
    if (goldenBoard* b = boardIn(a)) b->SetSRInset(4);
    eraseWhole(a);
    pageTool(st, golden::goldenToolAdd, ui::FrameRect, 0);
  };
  s.input = rectDrag;
  s.check = [n](Selftest& st) -> checkResult {
    const int64_t c = metalCount(st.a);
    if (c <= 0 || c >= sceneW(st.a) * sceneH(st.a))
      return stepError("golden-add-rect", fmt::format("{} pixels after dragging a rectangle", c));
    n->metalBefore = c;
    return {{{"count", c}}, ""};
  };
  return s;
}

selftestStep eraseEllipseStep(Selftest& st, std::shared_ptr<goldenNotes> n) {
  selftestStep s{"golden-erase-ellipse"};
  s.enter = [&st](App&) { pageTool(st, golden::goldenToolErase, ui::FrameEllipse, std::nullopt); };
  s.input = [](Selftest& st) {
    const ImVec2 c = st.canvasCenter();
    return dragInput(0, 4, c.x - 30, c.y - 20, 60, 40);
  };
  s.check = [n](Selftest& st) -> checkResult {
    const int64_t c = metalCount(st.a);
    if (c >= n->metalBefore)
      return stepError("golden-erase-ellipse", fmt::format("{} pixels, was {} before erasing", c, n->metalBefore));
    return {{{"count", c}, {"before", n->metalBefore}}, ""};
  };
  return s;
}

selftestStep addPolygonStep(Selftest& st, std::shared_ptr<goldenNotes> n) {
  selftestStep s{"golden-add-polygon"};
  s.enter = [&st, n](App& a) {
    pageTool(st, golden::goldenToolAdd, ui::FramePolygon, 0);
    n->metalBefore = metalCount(a);
  };
  s.input = polygonInput;
  s.check = [n](Selftest& st) -> checkResult {
    const int64_t c = metalCount(st.a);
    if (c <= n->metalBefore)
      return stepError("golden-add-polygon", fmt::format("{} pixels, was {} before the polygon", c, n->metalBefore));
    return {{{"count", c}, {"before", n->metalBefore}}, ""};
  };
  return s;
}

constexpr int kMinGV = 100;

selftestStep addMinGVStep(Selftest& st) {
  selftestStep s{"golden-add-mingv"};
  s.enter = [&st](App& a) {
    eraseWhole(a);
    pageTool(st, golden::goldenToolAdd, ui::FrameRect, kMinGV);
  };
  s.input = rectDrag;
  s.check = [](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-add-mingv";
    goldenBoard* b = boardIn(st.a);
    if (!b) return noBoard(step);
    const golden::ImagePtr& src = b->Source();
    if (!src) return noPicture(step);
    const g::MaskPtr& m = b->Metal();
    int64_t dark = 0;
    if (m) {
      const size_t n = std::min(m->Pix.size(), src->Data.size());
      for (size_t i = 0; i < n; ++i) dark += m->Pix[i] != 0 && src->Data[i] < kMinGV ? 1 : 0;
    }
    if (dark != 0) return stepError(step, fmt::format("{} added pixels are darker than the minimum grey value", dark));
    if (GoldenPanel* p = goldenPage(st)) p->minGV = 0;
    return {{{"count", count(m)}}, ""};
  };
  return s;
}

selftestStep areaStep(Selftest& st) {
  selftestStep s{"golden-area"};
  s.enter = [&st](App& a) {
    if (GoldenPanel* p = goldenPage(st)) p->setTool(golden::goldenToolPointer);
    autoMask(a);
    if (goldenBoard* b = boardIn(a)) b->AreaFilter(50, true);
  };
  s.check = [](Selftest& st) -> checkResult {
    goldenBoard* b = boardIn(st.a);
    const g::MaskPtr metal = b ? b->Metal() : nullptr;
    if (!metal || !metal->Valid() || !b->Ready())
      return stepError("golden-area", "the board is not ready after the area threshold");
    return {{{"count", count(metal)}}, ""};
  };
  return s;
}

selftestStep saveStep(Selftest& st, std::shared_ptr<goldenNotes> n) {
  selftestStep s{"golden-save"};
  s.enter = [&st, n](App& a) {
    n->boardDir = (std::filesystem::path(st.out) / "golden-board").string();
    goldenBoard* b = boardIn(a);
    n->savedMask = b ? b->Metal() : nullptr;
    if (!b) return;
    b->SetDirOver(n->boardDir);
    (void)b->Save();  // without a model nothing is queued: the check reports it
  };
  s.check = [n](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-save";
    goldenBoard* b = boardIn(st.a);
    if (!b || !b->Confirmed()) return stepError(step, "the board is not confirmed after Save");
    common::Result<g::Board> loaded = g::Load(n->boardDir);
    if (!loaded) return stepError(step, loaded.error().Message());
    if (!sameMask(g::Ptr(loaded->Metal), n->savedMask.get()))
      return stepError(step, "the saved mask differs from the board");
    if (loaded->Settings.Padding != b->Padding() || loaded->Settings.SRInset != b->SRInset())
      return stepError(step, "settings " + settingsForm(loaded->Settings));
    return {{{"dir", n->boardDir}, {"count", loaded->Metal ? loaded->Metal->Count() : 0}}, ""};
  };
  return s;
}

selftestStep loadStep(std::shared_ptr<goldenNotes> n) {
  selftestStep s{"golden-load"};
  s.enter = [](App& a) {
    eraseWhole(a);
    if (goldenBoard* b = boardIn(a)) (void)b->Load();
  };
  s.check = [n](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-load";
    goldenBoard* b = boardIn(st.a);
    const g::MaskPtr metal = b ? b->Metal() : nullptr;
    if (!sameMask(metal.get(), n->savedMask.get()))
      return stepError(step, "the loaded mask differs from the saved one");
    if (!b || !b->Confirmed()) return stepError(step, "not confirmed after Load");
    b->SetDirOver({});
    return {{{"count", count(metal)}}, ""};
  };
  return s;
}

selftestStep i18nStep(bool english) {
  selftestStep s{english ? "golden-i18n-en" : "golden-i18n-ko"};
  s.enter = [english](App& a) { setThemeLang(a, english ? "light" : "dark", english ? "en" : "ko"); };
  s.check = [english, step = s.name](Selftest& st) -> checkResult {
    GoldenPanel* p = goldenPage(st);
    if (!p) return stepError(step, "no golden page");
    const std::string title = p->Title();
    if (english) {
      if (title != "Golden Board") return stepError(step, "title " + common::Quote(title));
    } else if (title == "tab.golden" || title == "Golden Board" || title == "金板") {
      return stepError(step, "untranslated title " + common::Quote(title));
    }
    return {};
  };
  return s;
}

// Defects whose clipped bounding box meets no inspected pixel of the material map.
int64_t outsideDefects(const inspect::Report& rep, const std::vector<uint8_t>& material, int64_t w, int64_t h) {
  int64_t n = 0;
  if (w <= 0 || h <= 0 || static_cast<int64_t>(material.size()) < w * h) return 0;
  for (const inspect::Defect& d : rep.Defects) {
    const int64_t x0 = std::max<int64_t>(0, d.BBox.X), y0 = std::max<int64_t>(0, d.BBox.Y);
    const int64_t x1 = std::min(w, d.BBox.X + d.BBox.W), y1 = std::min(h, d.BBox.Y + d.BBox.H);
    bool inside = false;
    for (int64_t y = y0; y < y1 && !inside; ++y)
      for (int64_t x = x0; x < x1 && !inside; ++x) inside = material[static_cast<size_t>(y * w + x)] != 0;
    n += inside ? 0 : 1;
  }
  return n;
}

selftestStep inspectStep(Selftest& st) {
  selftestStep s{"golden-inspect"};
  s.enter = [&st](App& a) {
    setThemeLang(a, "", "zh");
    autoMask(a);
    confirmBoxes(st);
    gotoPage(a, defect::kPageID);
    runInspect(a);
  };
  s.check = [](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-inspect";
    App& a = st.a;
    goldenBoard* b = boardIn(a);
    if (!b || !b->Ready()) return stepError(step, "the board is not ready");
    defect::DefectPanel* dp = defect::defectPanelOf(&a);
    if (!dp) return noDefectPage(step);
    if (dp->InspectBlocked()) return stepError(step, "detection is blocked");
    const auto rep = dp->Report();
    if (!rep) return stepError(step, "no report");
    const int64_t margin = dp->inspectParams[defect::channelIndex(dp->Channel())].EdgeMargin;
    if (margin != 0)
      return stepError(step,
                       fmt::format("edge margin {} with a golden board, want 0 (the padding does that job)", margin));
    if (dp->goldenRev != b->LearnRev())
      return stepError(
          step, fmt::format("the detection used board revision {}, the board is at {}", dp->goldenRev, b->LearnRev()));
    const auto d = b->Derived();
    const golden::sharedRegions regions = golden::inspectRegionsFor(&a, a.Scene);
    const std::vector<uint8_t>* used = regions.Material.get();
    if (!used || used->size() != d->material.size() || (!used->empty() && used->data() != d->material.data()))
      return stepError(step, "the detection does not use the golden material map");
    const int64_t outside = outsideDefects(*rep, d->material, sceneW(a), sceneH(a));
    if (outside != 0)
      return stepError(step, fmt::format("{} defects lie completely outside the inspected mask", outside));
    disarmAndCapture(a);
    return {{{"defects", rep->Defects.size()}, {"metalPx", d->metalPx}, {"srPx", d->srPx}, {"edgeMargin", margin}}, ""};
  };
  return s;
}

selftestStep goodStep(Selftest& st) {
  selftestStep s{"golden-e2e-good"};
  s.enter = [&st](App& a) {
    autoMask(a);
    if (goldenBoard* b = boardIn(a)) {
      b->SetPadding(4);
      b->SetSRInset(4);
    }
    gotoPage(a, defect::kPageID);
    if (auto* dp = defect::defectPanelOf(&a)) {
      dp->strokes.clear();
      dp->channel = 0;
      dp->noise = core::SensorNoise{0, 0, 1};
      dp->paramsOpen = false;
      dp->resetInspect();
      ++dp->renderRev;
    }
    confirmBoxes(st);
    runInspect(a);
  };
  s.check = [](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-e2e-good";
    defect::DefectPanel* dp = defect::defectPanelOf(&st.a);
    const auto rep = dp ? dp->Report() : nullptr;
    if (!rep || !dp->learned[0]) return stepError(step, "report or learned flag missing");
    if (dp->InspectBlocked()) return stepError(step, "detection is blocked");
    const int64_t margin = dp->inspectParams[0].EdgeMargin;
    if (margin != 0) return stepError(step, fmt::format("edge margin {}, want 0", margin));
    if (!rep->Defects.empty()) {
      std::string list;
      for (size_t i = 0; i < std::min<size_t>(6, rep->Defects.size()); ++i) {
        const inspect::Defect& d = rep->Defects[i];
        list += fmt::format(" [mat {} pol {} area {} box {},{} {}x{} peak {}]", inspect::String(d.Material),
                            static_cast<int>(d.Polarity), d.Area, d.BBox.X, d.BBox.Y, d.BBox.W, d.BBox.H,
                            static_cast<int>(d.PeakGV));
      }
      return stepError(step, fmt::format("{} defects ({} flagged pixels) on a defect-free aligned unit: overkill{}",
                                         rep->Defects.size(), rep->FlaggedPixels, list));
    }
    int64_t inspected = 0;
    for (const inspect::MaterialStats& m : rep->PerMaterial) inspected += m.Pixels;
    return {{{"defects", 0}, {"flagged", rep->FlaggedPixels}, {"inspectedPx", inspected}}, ""};
  };
  return s;
}

selftestStep defectsStep() {
  selftestStep s{"golden-e2e-defects"};
  s.enter = [](App& a) {
    if (auto* dp = defect::defectPanelOf(&a)) {
      dp->addAutoDefects();
      dp->RunInspect();
    }
  };
  s.check = [](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-e2e-defects";
    defect::DefectPanel* dp = defect::defectPanelOf(&st.a);
    const auto rep = dp ? dp->Report() : nullptr;
    if (!rep) return stepError(step, "no report");
    e2eCounts c;
    for (const defect::strokeEntry& e : dp->strokes) {
      if (!e.isAuto || !e.gv) continue;
      ++c.autoStrokes;
      c.detected += dp->strokeDetected(*e.gv) ? 1 : 0;
    }
    c.defects = static_cast<int64_t>(rep->Defects.size());
    disarmAndCapture(st.a);
    return e2eVerdict(c);
  };
  return s;
}

}  // namespace

checkResult e2eVerdict(const e2eCounts& c) {
  constexpr std::string_view step = "golden-e2e-defects";
  const int64_t extra = c.defects - c.detected;
  if (c.autoStrokes != kE2EStrokes)
    return stepError(step, fmt::format("{} auto strokes, want {}", c.autoStrokes, kE2EStrokes));
  checkResult r{{{"autoStrokes", c.autoStrokes}, {"detected", c.detected}, {"defects", c.defects}, {"extra", extra}},
                ""};
  if (c.detected < 7) {
    r.err = fmt::format("{}: {} of {} tiny defects detected, want >= 7", step, c.detected, kE2EStrokes);
  } else if (extra > 6) {
    r.err = fmt::format("{}: {} extra defects, want <= 6", step, extra);
  }
  return r;
}

std::vector<selftestStep> goldenSteps(Selftest& st) {
  auto n = std::make_shared<goldenNotes>();
  return {attachStep(st, n),       rangeStep(n),          morphStep(n),     undoStep(n),
          paddingStep(),           paddingZeroStep(),     srInsetStep(n),   addRectStep(st, n),
          eraseEllipseStep(st, n), addPolygonStep(st, n), addMinGVStep(st), areaStep(st),
          saveStep(st, n),         loadStep(n),           i18nStep(true),   i18nStep(false),
          inspectStep(st)};
}

std::vector<selftestStep> goldenEndToEnd(Selftest& st) { return {goodStep(st), defectsStep()}; }

std::vector<selftestStep> goldenFamily(Selftest& st) {
  std::vector<selftestStep> v = goldenSteps(st);
  for (selftestStep& s : goldenEndToEnd(st)) v.push_back(std::move(s));
  return v;
}

}  // namespace quev::app::selftest
