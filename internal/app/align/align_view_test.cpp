// The bench's views: packing by kind, reuse of the aligned-image check, when that check still
// belongs to what is shown, hover texts, and the overlay's marks and legend.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "app/align/bench_fixture_test.hpp"
#include "app/colors.hpp"
#include "ui/headless.hpp"
#include "ui/pack.hpp"
#include "ui/units.hpp"

namespace quev::app::align {
namespace {

using testing::BenchTest;

// 3 x 1 pictures: template 100, 120, 10; input 40, 118, 20.
imageRef Img(std::vector<uint8_t> px) {
  const auto w = static_cast<int64_t>(px.size());
  return std::make_shared<const core::GrayImage>(w, 1, std::move(px));
}

alignedRef Aligned(const imageRef& input, const imageRef& ref, std::vector<uint8_t> px, std::vector<uint8_t> valid) {
  auto r = std::make_shared<alignedResult>();
  r->input = input;
  r->reference = ref;
  const auto w = static_cast<int64_t>(px.size());
  r->re.Image = core::GrayImage(w, 1, std::move(px));
  r->re.Valid = std::move(valid);
  r->pyramid = 4;
  return r;
}

std::vector<uint8_t> Rgba(std::initializer_list<std::array<uint8_t, 3>> px) {
  std::vector<uint8_t> out;
  for (const auto& p : px) out.insert(out.end(), {p[0], p[1], p[2], 255});
  return out;
}

TEST(PackAlignView, EachKindItsPicture) {
  const auto tpl = Img({100, 120, 10}), in = Img({40, 118, 20});
  const auto al = Aligned(in, tpl, {90, 118, 0}, {1, 1, 0});
  const struct {
    const char* kind;
    bool withResult;
    std::vector<uint8_t> want;
  } cases[] = {
      {"template", true, Rgba({{100, 100, 100}, {120, 120, 120}, {10, 10, 10}})},
      {"input", true, Rgba({{40, 40, 40}, {118, 118, 118}, {20, 20, 20}})},
      {"diff", true, Rgba({{60, 60, 60}, {2, 2, 2}, {10, 10, 10}})},
      {"overlay", true, Rgba({{100, 40, 40}, {120, 118, 118}, {10, 20, 20}})},
      {"aligned", true, Rgba({{90, 90, 90}, {118, 118, 118}, {0, 0, 0}})},
      {"alignedOverlay", true, Rgba({{100, 90, 90}, {120, 118, 118}, {10, 0, 0}})},
      {"alignedDiff", true, Rgba({{10, 10, 10}, {2, 2, 2}, {0, 0, 96}})},
      {"alignedDiff", false, Rgba({{48, 48, 48}, {48, 48, 48}, {48, 48, 48}})},
      {"aligned", false, Rgba({{48, 48, 48}, {48, 48, 48}, {48, 48, 48}})},
      {"align", true, Rgba({{100, 100, 100}, {120, 120, 120}, {10, 10, 10}})},  // too short to be aligned
  };
  for (const auto& c : cases)
    EXPECT_EQ(packAlignView(c.kind, *tpl, *in, c.withResult ? al.get() : nullptr), c.want)
        << c.kind << " " << c.withResult;
}

TEST(AlignedFor, ReusesTheCheckOnlyForTheSameInputReferenceFitAndPyramid) {
  benchEngine& e = plainBenchEngine();
  const auto ref = std::make_shared<const core::GrayImage>(64, 48, std::vector<uint8_t>(64 * 48, 90));
  const auto in = std::make_shared<const core::GrayImage>(*ref);
  const core::Similarity fit{1, 0, 0, 1};
  const alignedRef prev = alignedFor(e, nullptr, ref, in, fit, {}, 4);
  ASSERT_TRUE(prev);
  EXPECT_EQ(prev->fit, fit);
  EXPECT_GT(prev->used, 0);
  EXPECT_LT(prev->used, 64 * 48);  // the shifted edge has no data
  const auto other = std::make_shared<const core::GrayImage>(*ref);
  const struct {
    imageRef ref, in;
    core::Similarity fit;
    int64_t pyramid;
    std::vector<core::Occlusion> occ;
    bool reused;
  } cases[] = {
      {ref, in, fit, 4, {}, true},    {ref, in, fit, 4, {{0, 0, 5, 5, 0}}, true},  // occlusions are not compared
      {ref, in, fit, 2, {}, false},   {ref, in, {1, 0, 0, 1.0001}, 4, {}, false},
      {other, in, fit, 4, {}, false}, {ref, other, fit, 4, {}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(alignedFor(e, prev, c.ref, c.in, c.fit, c.occ, c.pyramid) == prev, c.reused) << c.pyramid;
  EXPECT_FALSE(alignedFor(e, prev, ref, in, std::nullopt, {}, 4));
}

class AlignViewTest : public BenchTest {
 protected:
  // The hand-made 3 x 1 run of PackAlignView with an identity fit on the current input.
  void Hand() {
    page->tpl = Img({100, 120, 10});
    page->input = Img({40, 118, 20});
    page->reference = page->tpl;
    auto r = std::make_shared<core::AlignReport>();
    r->Fit = core::Similarity{};
    page->report = r;
    page->fitInput = page->input;
    auto al = std::make_shared<alignedResult>(*Aligned(page->input, page->tpl, {90, 118, 0}, {1, 1, 0}));
    al->fit = core::Similarity{};
    page->aligned = al;
  }
};

TEST_F(AlignViewTest, HoverTextsByView) {
  Hand();
  const struct {
    const char* kind;
    int x;
    std::string want;
  } cases[] = {
      {"alignedOverlay", 1, "T 120  A 118"},
      {"alignedDiff", 0, "GV 10"},
      {"aligned", 0, "GV 90"},
      {"alignedDiff", 2, "no data"},
      {"aligned", 3, ""},
      {"diff", 0, "GV 60"},
      {"overlay", 0, "T 100  I 40"},
      {"input", 0, "GV 40"},
      {"template", 0, "GV 100"},
      {"input", -1, ""},
  };
  for (const auto& c : cases) {
    page->viewKind = c.kind;
    EXPECT_EQ(page->Hover(c.x, 0), c.want) << c.kind << " " << c.x;
  }
  page->fitInput = Img({1, 2, 3});  // the fit is no longer the input's: nothing aligned to hover
  page->viewKind = "aligned";
  EXPECT_EQ(page->Hover(0, 0), "");
  page->tpl.reset();
  page->input.reset();
  page->viewKind = "diff";
  EXPECT_EQ(page->Hover(0, 0), "");
}

TEST_F(AlignViewTest, AlignedResultBelongsToTheShownFitInputAndReference) {
  Hand();
  EXPECT_EQ(page->alignedNow(), page->aligned);
  page->config.PyramidFactor = 2;  // not compared
  EXPECT_EQ(page->alignedNow(), page->aligned);
  auto r = std::make_shared<core::AlignReport>(*page->report);
  r->Fit = core::Similarity{0.5, 0, 0, 1};
  page->report = r;
  EXPECT_FALSE(page->alignedNow());
  r->Fit = core::Similarity{};
  page->reference = Img({100, 120, 10});  // another picture of equal pixels
  EXPECT_FALSE(page->alignedNow());
  page->reference.reset();  // falls back to the template
  EXPECT_EQ(page->alignReference(), page->tpl);
  EXPECT_EQ(page->alignedNow(), page->aligned);
}

TEST_F(AlignViewTest, RunReusesTheCheckAndAPyramidChangeRecomputesIt) {
  page->tplSource = "image";
  Load();
  ASSERT_TRUE(page->alignedNow());
  const alignedRef first = page->aligned;
  page->requestRun(false);  // same input, same fit, same pyramid
  Poll();
  EXPECT_EQ(page->aligned, first);
  EXPECT_EQ(eng->count("CheckRealigned"), 1);
  page->config.PyramidFactor = 2;
  EXPECT_EQ(page->alignedNow(), first);
  page->requestRun(false);
  Poll();
  EXPECT_NE(page->aligned, first);
  EXPECT_EQ(page->aligned->pyramid, 2);
  EXPECT_EQ(eng->count("CheckRealigned"), 2);
  // Switching between aligned views repacks without a new check.
  for (const char* kind : {"aligned", "alignedOverlay", "alignedDiff"}) {
    page->chooseView(kind);
    Poll();
  }
  EXPECT_EQ(eng->count("CheckRealigned"), 2);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_TRUE(Shown()->Pix == ui::PackAbsDiffMasked(*page->tpl, page->aligned->re.Image, page->aligned->re.Valid));
}

// Vertices of the overlay's draw lists by colour.
struct drawn {
  int count = 0;
  ImVec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
};

class OverlayDrawTest : public BenchTest {
 protected:
  std::map<ImU32, drawn> Draw() {
    std::map<ImU32, drawn> out;
    ImDrawData* dd = ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(700, 500));
      ImGui::Begin("v", nullptr, ImGuiWindowFlags_NoDecoration);
      app->Viewer->Draw([&](ui::Overlay& o) { page->Overlay(o); }, {});
      ImGui::End();
    });
    for (int l = 0; l < dd->CmdListsCount; ++l)
      for (const ImDrawVert& v : dd->CmdLists[l]->VtxBuffer) {
        drawn& d = out[v.col];
        ++d.count;
        d.min = ImVec2(std::min(d.min.x, v.pos.x), std::min(d.min.y, v.pos.y));
        d.max = ImVec2(std::max(d.max.x, v.pos.x), std::max(d.max.y, v.pos.y));
      }
    return out;
  }
  ui::HeadlessContext ctx{700, 500};
};

TEST_F(OverlayDrawTest, AlignedViewWithoutAFitShowsGreyBoxesAndAOneLineLegend) {
  Load();
  page->viewKind = "aligned";
  page->report.reset();  // no fit to show
  auto v = Draw();
  EXPECT_GT(v[colGrey].count, 0);
  EXPECT_EQ(v[colCyan].count, 0);
  const float lh = ImGui::GetTextLineHeightWithSpacing(), pad = ui::sc(6);
  const drawn& box = v[0x96000000];
  ASSERT_GT(box.count, 0);
  EXPECT_NEAR(box.max.y - box.min.y, lh + 2 * pad, 0.5);
  // The box sits 8u inside the viewer's lower right corner.
  const auto c = app->Viewer->Canvas();
  EXPECT_NEAR(box.max.x, c.Origin.x + c.Size.x - ui::sc(8), 0.5);
  EXPECT_NEAR(box.max.y, c.Origin.y + c.Size.y - ui::sc(8), 0.5);
}

TEST_F(OverlayDrawTest, TemplateViewShowsOnlyTheBoxesInYellow) {
  Load();
  page->viewKind = "template";
  auto v = Draw();
  EXPECT_GT(v[colYellow].count, 0);
  EXPECT_EQ(v[colGrey].count, 0);
  EXPECT_EQ(v[0x96000000].count, 0);  // no legend
}

TEST_F(OverlayDrawTest, UnalignedViewsShowTruthAndFitAndAFiveLineLegend) {
  page->tplSource = "image";
  Load();
  page->viewKind = "overlay";
  page->occs = {{10, 10, 20, 20, 0}};
  auto v = Draw();
  EXPECT_GT(v[colGrey].count, 0);
  EXPECT_GT(v[colCyan].count, 0);
  EXPECT_GT(v[colRedFill].count, 0);
  const float lh = ImGui::GetTextLineHeightWithSpacing(), pad = ui::sc(6);
  EXPECT_NEAR(v[0x96000000].max.y - v[0x96000000].min.y, 5 * lh + 2 * pad, 0.5);
  // In an aligned view the occlusion is an outline through the inverse fit, never filled.
  page->viewKind = "alignedOverlay";
  v = Draw();
  EXPECT_EQ(v[colRedFill].count, 0);
}

// The label backings drawn, one rectangle per run of four vertices in their colour.
std::vector<ImRect> Backings(ImDrawData* dd) {
  std::vector<ImRect> out;
  for (int l = 0; l < dd->CmdListsCount; ++l) {
    const ImVector<ImDrawVert>& vb = dd->CmdLists[l]->VtxBuffer;
    for (int i = 0; i + 3 < vb.Size; ++i) {
      if (vb[i].col != ui::kLabelBacking) continue;
      ImRect r(vb[i].pos, vb[i].pos);
      for (int k = 1; k < 4; ++k) r.Add(vb[i + k].pos);
      out.push_back(r);
      i += 3;
    }
  }
  return out;
}

TEST_F(OverlayDrawTest, LabelsHaveABackingAndAResultLabelKeepsClearOfItsDesignLabel) {
  page->tplSource = "image";
  Load();
  ASSERT_TRUE(page->alignFit()) << "the fixture fits, so each box has a result label";
  for (const char* view : {"overlay", "aligned"}) {
    SCOPED_TRACE(view);
    page->viewKind = view;
    ImDrawData* dd = ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(700, 500));
      ImGui::Begin("v", nullptr, ImGuiWindowFlags_NoDecoration);
      app->Viewer->Draw([&](ui::Overlay& o) { page->Overlay(o); }, {});
      ImGui::End();
    });
    const std::vector<ImRect> labels = Backings(dd);
    // A name and a result label for every box.
    ASSERT_GE(labels.size(), 2 * page->rois.size());
    for (size_t i = 0; i < labels.size(); ++i)
      for (size_t j = i + 1; j < labels.size(); ++j)
        EXPECT_FALSE(labels[i].Overlaps(labels[j])) << "labels " << i << " and " << j;
  }
}

}  // namespace
}  // namespace quev::app::align
