// The viewer's banded uploads on the recording window layer: band order, the hand-over and what
// goes wrong mid-upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "ui/fake_backend.hpp"
#include "ui/rgba_pool.hpp"
#include "ui/viewer.hpp"

namespace quev::ui {
namespace {

// 1024 x 1024 is the smallest banded picture; each pixel's bytes carry its row and a tag.
constexpr int kW = 1024, kH = 1024;
constexpr size_t kBand = 100 * kW * 4;  // 100 rows

RGBABuffer Picture(uint8_t tag, int w = kW, int h = kH) {
  RGBABuffer px(size_t(w) * size_t(h) * 4, common::kNoFill);  // every byte is written below
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = uint8_t(y);
      p[1] = uint8_t(y >> 8);
      p[2] = tag;
      p[3] = 255;
    }
  return px;
}

// One band a frame, so that every step of an upload can be looked at.
struct Rig {
  FakeBackend be;
  std::unique_ptr<Viewer> v = std::make_unique<Viewer>(&be);
  Rig() { v->SetUploadBudget({4, 1, kBand}); }
  int PumpAll() {
    int frames = 0;
    for (; v->Uploading() && frames < 100000; ++frames) v->Pump();
    return frames;
  }
  // The bands that reached tex, in order.
  std::vector<FakeBackend::Band> BandsOf(TextureID tex) const {
    std::vector<FakeBackend::Band> out;
    for (const auto& b : be.bands)
      if (b.tex == tex) out.push_back(b);
    return out;
  }
};

// The picture as its strips show it: each strip's own rows, read from its texture.
std::vector<uint8_t> Shown(const FakeBackend& be, const Viewer& v) {
  const auto [w, h] = v.ImageSize();
  std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
  const size_t row = size_t(w) * 4;
  for (const auto& st : v.Strips()) {
    const auto* t = be.Find(st.Tex);
    if (t == nullptr || t->H != st.TH) return {};
    std::copy(t->Pix.begin() + ptrdiff_t(size_t(st.Y0 - st.T0) * row),
              t->Pix.begin() + ptrdiff_t(size_t(st.Y1 - st.T0) * row), out.begin() + ptrdiff_t(size_t(st.Y0) * row));
  }
  return out;
}

TEST(ViewerUpload, BandsRunTopToBottomAndTheOldPictureStaysUntilTheLast) {
  // 2048 px wide: two strips, each with one row of the other beyond its seam.
  constexpr int w = 2 * kW;
  Rig r;
  r.v->SetImage(w, kH, Picture(1, w));
  r.PumpAll();
  const std::vector<Viewer::Strip> old = r.v->Strips();
  ASSERT_EQ(old.size(), 2u);
  EXPECT_EQ(old[1].T0, old[0].Y1 - 1);
  EXPECT_EQ(old[0].TH, old[0].Y1 + 1);

  r.v->SetImage(w, kH, Picture(2, w));
  ASSERT_TRUE(r.v->Uploading());
  const size_t before = r.be.bands.size();
  int frames = 0;
  while (r.v->Uploading()) {
    EXPECT_EQ(r.v->Texture(), old[0].Tex) << "frame " << frames;  // never a half-new picture
    r.v->Pump();
    ++frames;
  }
  EXPECT_GT(frames, 2);
  for (const auto& st : old) EXPECT_EQ(r.be.Find(st.Tex), nullptr) << "the old textures go at the hand-over";
  const auto& shown = r.v->Strips();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(r.be.textures.size(), 2u);

  // Strip after strip, each from its top row down without a gap.
  std::vector<FakeBackend::Band> bands(r.be.bands.begin() + ptrdiff_t(before), r.be.bands.end());
  ASSERT_EQ(int(bands.size()), frames);
  size_t strip = 0;
  int next = 0;
  for (const auto& b : bands) {
    if (next == shown[strip].TH) {
      ++strip;
      next = 0;
    }
    ASSERT_LT(strip, shown.size());
    EXPECT_EQ(b.tex, shown[strip].Tex);
    EXPECT_EQ(b.y, next);
    next += b.rows;
  }
  EXPECT_EQ(strip, 1u);
  EXPECT_EQ(next, shown[1].TH);
  EXPECT_TRUE(Shown(r.be, *r.v) == Picture(2, w));
}

TEST(ViewerUpload, SmallPicturesGoUpAtOnce) {
  Rig r;
  r.v->SetImage(kW - 1, kH, Picture(3, kW - 1, kH));
  EXPECT_FALSE(r.v->Uploading());
  ASSERT_TRUE(r.v->HasImage());
  EXPECT_TRUE(r.be.bands.empty());
  EXPECT_EQ(r.be.Find(r.v->Texture())->Pix, Picture(3, kW - 1, kH));
}

TEST(ViewerUpload, TheBudgetLimitsEachFrame) {
  Rig r;
  r.v->SetUploadBudget({1e9, 3, kBand});
  r.v->SetImage(kW, kH, Picture(4));
  r.v->Pump();
  EXPECT_EQ(r.be.bands.size(), 3u);
  // No limit on bands, no time: one band a frame still makes progress.
  r.v->SetUploadBudget({0, 0, kBand});
  r.v->Pump();
  EXPECT_EQ(r.be.bands.size(), 4u);
  r.v->SetUploadBudget({1e9, 0, kBand});
  r.v->Pump();
  EXPECT_FALSE(r.v->Uploading());
}

// However much budget is left, a frame that finished a strip leaves the next strip's texture
// to the next frame: making one costs about as much as filling it.
TEST(ViewerUpload, AFrameMakesOneStripTextureBeforeItsBands) {
  constexpr int h = 3 * kH - 10;  // three strips
  Rig r;
  r.v->SetUploadBudget({1e9, 0, kBand});
  r.v->SetImage(kW, h, Picture(5, kW, h));
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(r.v->Uploading()) << frame;
    const int created = r.be.created;
    const size_t bands = r.be.bands.size();
    r.v->Pump();
    ASSERT_EQ(r.be.created, created + 1) << frame;
    ASSERT_GT(r.be.bands.size(), bands) << frame;
    for (size_t i = bands; i < r.be.bands.size(); ++i)
      EXPECT_EQ(r.be.bands[i].tex, r.be.bands[bands].tex) << "frame " << frame << ": one strip's bands";
  }
  EXPECT_FALSE(r.v->Uploading());
  EXPECT_TRUE(Shown(r.be, *r.v) == Picture(5, kW, h));
}

// What must never stay behind: a partial texture, a lost buffer, a half-new picture.
TEST(ViewerUpload, BadInput) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> act;
    bool shown;  // a picture on the canvas at the end
    int tag;     // its tag
  } cases[] = {
      {"over the layer's limit",
       [](Rig& r) {
         r.be.maxTexturePixels = size_t(kW) * kH - 1;
         r.v->SetImage(kW, kH, Picture(2));
       },
       false, 0},
      {"replaced mid-upload",
       [](Rig& r) {
         r.v->SetImage(kW, kH, Picture(2));
         r.v->Pump();
         r.v->SetImage(kW, kH, Picture(3));
         ASSERT_EQ(r.be.bands.back().y, 0);
         r.v->Pump();
         EXPECT_EQ(r.be.bands.back().y, 0) << "the newer picture starts at its top";
       },
       true, 3},
      {"a band refused",
       [](Rig& r) {
         r.be.failBandsAfter = 2;
         r.v->SetImage(kW, kH, Picture(2));
       },
       false, 0},
      {"another size, not yet complete",
       [](Rig& r) {
         r.v->SetImage(kW, kH + 1, Picture(2, kW, kH + 1));
         r.v->Pump();
         EXPECT_FALSE(r.v->HasImage()) << "an old picture of another size does not stand in";
         EXPECT_EQ(r.v->ImageSize(), std::make_pair(kW, kH + 1));
       },
       true, 2},
      {"cleared mid-upload",
       [](Rig& r) {
         r.v->SetImage(kW, kH, Picture(2));
         r.v->Pump();
         r.v->Clear();
       },
       false, 0},
      {"viewer gone mid-upload",
       [](Rig& r) {
         r.v->SetImage(kW, kH, Picture(2));
         r.v->Pump();
         r.v.reset();
       },
       false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.v->SetImage(kW, kH, Picture(1));
    r.PumpAll();
    const size_t pooled = RGBAPool().Size();
    c.act(r);
    if (r.v) r.PumpAll();
    if (!c.shown) {
      EXPECT_TRUE(r.be.textures.empty());
      if (r.v) {
        EXPECT_FALSE(r.v->HasImage());
      }
      EXPECT_GE(RGBAPool().Size(), std::min(pooled + 1, RGBAPool().kMaxBuffers)) << "the buffer went back";
      continue;
    }
    ASSERT_TRUE(r.v->HasImage());
    EXPECT_EQ(r.be.textures.size(), r.v->Strips().size());
    const auto [w, h] = r.v->ImageSize();
    EXPECT_TRUE(Shown(r.be, *r.v) == Picture(uint8_t(c.tag), w, h));
  }
}

}  // namespace
}  // namespace quev::ui
