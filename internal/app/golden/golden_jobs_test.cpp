// The worker step's operations and the derivation of the inspection data.
#include "app/golden/golden_jobs.hpp"

#include "app/golden/golden_fixture_test.hpp"
#include "app/golden/golden_refine.hpp"
#include "golden/derived.hpp"
#include "golden/morph.hpp"

namespace quev::app::golden::testing {
namespace {

// The 32 x 24 board with its source picture and geometry, as a first build leaves them.
struct Built {
  ScenePtr scene = Board32();
  ImagePtr src = goldenSourceImage(scene, 0, core::DefaultCaptureLight(), {});
  GeometryPtr geo = *goldenBuildGeometry(scene, src);
  MaskPtr metal = Share(g::MaskFromMaterial(scene->Material, 32, 24, core::kMaterialMetal));

  goldenInput Input(goldenOpKind kind) const {
    goldenInput in;
    in.op.kind = kind;
    in.scene = scene;
    in.model = scene->Info.ID;
    in.light = core::DefaultCaptureLight();
    in.src = src;
    in.geo = geo;
    in.metal = metal;
    return in;
  }
};

TEST(GoldenDerive, MasksMaterialAndClassesOfA32x24Board) {
  const Built b;
  ASSERT_FALSE(b.geo->registered);  // too small to register: the design as it stands
  g::UserMask user;
  user = user.With({g::Target::Metal, Rect(11, 9, 13, 11)});
  user = user.With({g::Target::SR, Rect(1, 1, 4, 22)});
  auto d = goldenDerive(b.metal, b.geo, 1, 2, user);
  ASSERT_TRUE(d);
  const goldenDerived& s = **d;

  const g::Mask padded = g::Erode(*b.metal, 1);
  const g::Mask metalWant = g::Erase(padded, user.Regions[0].Shape);
  const g::Mask srAuto = *g::AutoSR(b.geo->srMask().get(), b.metal.get(), 2);
  const g::Mask srWant = g::Erase(srAuto, user.Regions[1].Shape);
  EXPECT_TRUE(s.metalPadded->Equal(padded));
  EXPECT_TRUE(s.metalInspect->Equal(metalWant));
  EXPECT_TRUE(s.srAuto->Equal(srAuto));
  EXPECT_TRUE(s.sr->Equal(srWant));
  EXPECT_EQ(s.userMetalPx, padded.Count() - metalWant.Count());
  EXPECT_EQ(s.userSRPx, srAuto.Count() - srWant.Count());
  EXPECT_GT(s.userMetalPx, 0);
  EXPECT_GT(s.userSRPx, 0);
  EXPECT_EQ(s.metalPx, metalWant.Count());
  EXPECT_EQ(s.srPx, srWant.Count());
  EXPECT_EQ(s.bandPx, b.metal->Count() - s.metalPx);

  for (int64_t y = 0; y < 24; ++y)
    for (int64_t x = 0; x < 32; ++x) {
      const size_t i = static_cast<size_t>(y * 32 + x);
      const uint8_t mat = metalWant.At(x, y) ? 3 : srWant.At(x, y) ? 1 : 0;
      const uint8_t design = b.scene->Material[i];
      const uint8_t cls = design == 3 ? 3 : design == 1 ? 1 : design == 2 ? 2 : 0;
      ASSERT_EQ(s.material[i], mat) << x << "," << y;
      ASSERT_EQ((*s.classes)[i], cls) << x << "," << y;
    }

  // Re-applying the regions to the kept masks gives the same set.
  auto again = goldenDeriveUser(**goldenDerive(b.metal, b.geo, 1, 2, {}), user);
  ASSERT_TRUE(again);
  EXPECT_TRUE((*again)->metalInspect->Equal(*s.metalInspect));
  EXPECT_TRUE((*again)->sr->Equal(*s.sr));
  EXPECT_EQ((*again)->material, s.material);
  EXPECT_EQ(*(*again)->classes, *s.classes);
  EXPECT_EQ(std::tie((*again)->metalPx, (*again)->srPx, (*again)->bandPx, (*again)->userMetalPx, (*again)->userSRPx),
            std::tie(s.metalPx, s.srPx, s.bandPx, s.userMetalPx, s.userSRPx));
}

TEST(GoldenDerive, RefusesAMissingMaskAndMasksOfDifferentSizes) {
  const Built b;
  EXPECT_EQ(goldenDerive(nullptr, b.geo, 4, 4, {}).error().Message(), "golden: no Metal mask");
  EXPECT_EQ(goldenDerive(Share(g::NewMask(0, 0)), b.geo, 4, 4, {}).error().Message(), "golden: no Metal mask");
  goldenDerived old;
  old.metalPadded = Share(g::NewMask(4, 4));
  old.srAuto = Share(g::NewMask(5, 4));
  EXPECT_EQ(goldenDeriveUser(old, {}).error().Message(), "golden: cannot build the material map");
  // Without a geometry the SR mask is empty and nothing is open.
  auto d = goldenDerive(b.metal, nullptr, 0, 0, {});
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)->srPx, 0);
  EXPECT_EQ((*d)->metalPx, b.metal->Count());
}

TEST(GoldenRun, FailuresOfTheWorkerStep) {
  const Built b;
  auto zero = std::make_shared<model::Scene>(*b.scene);
  zero->W = 0;
  struct Case {
    const char* name;
    std::function<void(goldenInput&)> edit;
    std::string want;
  } cases[] = {
      {"no model", [](goldenInput& in) { in.scene = nullptr; }, "golden: no model"},
      {"model of size 0", [&](goldenInput& in) { in.scene = zero; }, "golden: no model"},
      {"picture of another size",
       [](goldenInput& in) { in.src = std::make_shared<const core::GrayImage>(31, 24); },
       "golden: the golden sample picture has the wrong size"},
      {"load without folder", [](goldenInput& in) { in.op.kind = goldenOpLoad; }, "golden: no folder"},
      {"undo without step", [](goldenInput& in) { in.op.kind = goldenOpUndo; }, "golden: nothing to undo"},
  };
  for (const auto& c : cases) {
    goldenInput in = b.Input(goldenOpView);
    c.edit(in);
    auto r = goldenRun(in);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().Message(), c.want) << c.name;
  }
}

TEST(GoldenRun, MorphologyKindsAndShapes) {
  const Built b;
  struct Case {
    int morph;
    g::Mask want;
  } cases[] = {
      {morphOpen, g::Open(*b.metal, 2)},   {morphClose, g::Close(*b.metal, 2)},
      {morphErode, g::Erode(*b.metal, 2)}, {morphDilate, g::Dilate(*b.metal, 2)},
      {7, g::Dilate(*b.metal, 2)},
  };
  for (const auto& c : cases) {
    goldenInput in = b.Input(goldenOpMorph);
    in.op.morph = c.morph;
    in.op.n = 2;
    auto r = goldenRun(in);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->metal->Equal(c.want)) << c.morph;
    EXPECT_TRUE(r->changed);
    EXPECT_TRUE(b.metal->Equal(g::MaskFromMaterial(b.scene->Material, 32, 24, 3)));  // input untouched
  }

  // A shape over SR and metal: with minimum grey 0 all of it, with 100 only the bright metal.
  const g::Shape across = Rect(4, 9, 14, 12);
  for (int minGV : {0, 100}) {
    goldenInput in = b.Input(goldenOpAddShape);
    in.metal = Share(g::NewMask(32, 24));
    in.op.shape = across;
    in.op.minGV = minGV;
    auto r = goldenRun(in);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->metal->Count(), minGV == 0 ? 10 * 3 : 4 * 3) << minGV;
  }
  goldenInput erase = b.Input(goldenOpEraseShape);
  erase.op.shape = across;
  auto r = goldenRun(erase);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->metal->Count(), b.metal->Count() - 4 * 3);
}

TEST(GoldenRun, ChannelAndViewDeriveOnlyWhenNothingWasDerived) {
  const Built b;
  goldenInput in = b.Input(goldenOpChannel);
  in.channel = 2;
  auto first = goldenRun(in);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->srcCh, 2);
  EXPECT_NE(first->src, b.src);
  ASSERT_TRUE(first->derived);
  in.derived = first->derived;
  in.src = first->src;
  in.srcCh = 2;
  in.op.kind = goldenOpView;
  in.wantPic = true;
  auto view = goldenRun(in);
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->derived);
  EXPECT_EQ(view->src, first->src);
  ASSERT_TRUE(view->pic);
  EXPECT_EQ(view->pic->size(), 32u * 24 * 4);
}

}  // namespace
}  // namespace quev::app::golden::testing
