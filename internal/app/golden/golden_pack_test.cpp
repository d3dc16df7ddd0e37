// The golden overlay picture: layers, opacity and the parallel split.
#include "app/golden/golden_pack.hpp"

#include "app/golden/golden_fixture_test.hpp"
#include "common/parallel.hpp"
#include "ui/rgba_pool.hpp"
#include "ui/testhelper/marked_pack.hpp"

namespace quev::app::golden::testing {
namespace {

using Px = std::array<int, 3>;
Px At(const ui::RGBABuffer& rgba, size_t i) { return {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]}; }

TEST(PackGolden, LayersAndOpacity) {
  // Four pixels of grey 100: metal inspected, padding band, SR, nothing.
  const core::GrayImage pic(4, 1, {100, 100, 100, 100});
  g::Mask metal = g::NewMask(4, 1), inspect = g::NewMask(4, 1), sr = g::NewMask(4, 1);
  metal.Pix = {1, 1, 0, 0};
  inspect.Pix = {1, 0, 0, 0};
  sr.Pix = {0, 0, 1, 0};
  const Px grey{100, 100, 100};
  auto view = [](int opacity, bool mask, bool band, bool srOn) {
    goldenView v = defaultGoldenView();
    v.Opacity = opacity;
    v.ShowMask = mask;
    v.ShowBand = band;
    v.ShowSR = srOn;
    return v;
  };
  struct Case {
    const char* name;
    goldenView v;
    bool withInspect;
    Px p0, p1, p2;
  } cases[] = {
      {"default", view(50, true, false, true), true, {178, 50, 178}, grey, {50, 150, 50}},
      {"opacity 0", view(0, true, true, true), true, grey, grey, grey},
      {"opacity 100", view(100, true, true, true), true, {255, 0, 255}, {70, 140, 255}, {0, 200, 0}},
      {"opacity 150", view(150, true, true, true), true, {255, 0, 255}, {70, 140, 255}, {0, 200, 0}},
      {"no inspection mask yet", view(100, true, true, false), false, {255, 0, 255}, {255, 0, 255}, grey},
      {"band alone", view(100, false, true, false), false, {70, 140, 255}, {70, 140, 255}, grey},
      {"band beside the inspected metal", view(100, false, true, false), true, grey, {70, 140, 255}, grey},
  };
  for (const auto& c : cases) {
    auto out = PackGolden(&pic, &metal, c.withInspect ? &inspect : nullptr, &sr, c.v);
    ASSERT_TRUE(out) << c.name;
    ASSERT_EQ(out->size(), 16u);
    EXPECT_EQ(At(*out, 0), c.p0) << c.name;
    EXPECT_EQ(At(*out, 1), c.p1) << c.name;
    EXPECT_EQ(At(*out, 2), c.p2) << c.name;
    EXPECT_EQ(At(*out, 3), grey) << c.name;
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ((*out)[i * 4 + 3], 255);
    ui::PutRGBA(std::move(*out));
  }
  // Masks of another size count as missing; no picture gives nothing, an empty one no bytes.
  const g::Mask wide = g::NewMask(5, 1);
  auto out = PackGolden(&pic, &wide, &wide, &wide, view(100, true, true, true));
  EXPECT_EQ(At(*out, 0), grey);
  EXPECT_FALSE(PackGolden(nullptr, &metal, nullptr, nullptr, defaultGoldenView()));
  const core::GrayImage empty;
  EXPECT_TRUE(PackGolden(&empty, nullptr, nullptr, nullptr, defaultGoldenView())->empty());
}

// One thread, one pixel at a time: what every split must give.
std::vector<uint8_t> Reference(const core::GrayImage& pic, const g::Mask& m, const g::Mask& in, const g::Mask& sr,
                               const goldenView& v) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < pic.Data.size(); ++i) {
    int c[3] = {pic.Data[i], pic.Data[i], pic.Data[i]};
    auto blend = [&](const Rgb& k) {
      for (int j = 0; j < 3; ++j) c[j] = goldenBlend(c[j], k[j], v.Opacity);
    };
    if (v.ShowMask && in.Pix[i]) blend(v.Color);
    if (v.ShowBand && m.Pix[i] && !in.Pix[i]) blend(goldenBandColor);
    if (v.ShowSR && sr.Pix[i]) blend(goldenSRColor);
    out.insert(out.end(), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), 255});
  }
  return out;
}

// A w x h picture with interleaved metal, inspected metal and SR pixels.
struct layered {
  core::GrayImage pic;
  g::Mask m, in, sr;
  layered(int64_t w, int64_t h) : pic(w, h), m(g::NewMask(w, h)), in(g::NewMask(w, h)), sr(g::NewMask(w, h)) {
    for (int64_t i = 0; i < w * h; ++i) {
      pic.Data[i] = static_cast<uint8_t>(i * 7 % 251);
      m.Pix[i] = i % 3 == 0;
      in.Pix[i] = m.Pix[i] && i % 2 == 0;
      sr.Pix[i] = i % 5 == 0;
    }
  }
};

TEST(PackGolden, EverySplitGivesTheOneThreadBytes) {
  for (int64_t w : {255, 256}) {
    const int64_t h = 256;
    const layered l(w, h);
    const core::GrayImage& pic = l.pic;
    const g::Mask &m = l.m, &in = l.in, &sr = l.sr;
    goldenView v = defaultGoldenView();
    v.ShowBand = true;
    v.Opacity = 37;
    const auto want = Reference(pic, m, in, sr, v);
    for (int workers : {1, 3, 8}) {
      common::ScopedWorkers scoped(workers);
      auto got = PackGolden(&pic, &m, &in, &sr, v);
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, want) << w << " with " << workers;
      ui::PutRGBA(std::move(*got));
    }
  }
}

// The buffer comes from the pool unfilled: every way through the packer writes each byte.
TEST(PackGolden, WritesEveryByteOfItsBuffer) {
  for (const int64_t w : {7, 300}) {
    const int64_t h = w == 7 ? 5 : 256;  // on the calling thread, then over the workers
    const layered l(w, h);
    core::GrayImage shortPic = l.pic;
    shortPic.Data.resize(l.pic.Data.size() / 2);
    goldenView v = defaultGoldenView();
    v.ShowBand = true;
    const struct {
      const char* name;
      const core::GrayImage* pic;
      const g::Mask *metal, *inspect, *sr;
    } cases[] = {
        {"all layers", &l.pic, &l.m, &l.in, &l.sr},
        {"no masks", &l.pic, nullptr, nullptr, nullptr},
        {"a picture short of its pixels", &shortPic, &l.m, &l.in, &l.sr},
    };
    for (const auto& c : cases) {
      auto pack = [&] { return std::move(*PackGolden(c.pic, c.metal, c.inspect, c.sr, v)); };
      EXPECT_EQ(ui::testing::UnwrittenBytes(static_cast<size_t>(w * h) * 4, pack), "") << c.name << " " << w;
    }
  }
}

}  // namespace
}  // namespace quev::app::golden::testing
