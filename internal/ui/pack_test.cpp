#include "ui/pack.hpp"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <mutex>
#include <thread>

#include "common/parallel.hpp"
#include "ui/pack_fill.hpp"
#include "ui/rgba_pool.hpp"
#include "ui/testhelper/marked_pack.hpp"

namespace quev::ui {
namespace {

using core::GrayImage;
using RGBA = RGBABuffer;

GrayImage Noise(int64_t w, int64_t h, uint32_t seed) {
  GrayImage img(w, h);
  for (auto& v : img.Data) {
    seed = seed * 1664525u + 1013904223u;
    v = uint8_t(seed >> 24);
  }
  return img;
}

GrayImage Flat(int64_t w, int64_t h, uint8_t v) { return GrayImage(w, h, std::vector<uint8_t>(size_t(w * h), v)); }

cv::Mat Mat(const GrayImage& g) { return cv::Mat(int(g.Height), int(g.Width), CV_8UC1, const_cast<uint8_t*>(g.Data.data())); }

RGBA Bytes(const cv::Mat& m) { return RGBA(m.data, m.data + m.total() * m.elemSize()); }

std::array<uint8_t, 4> At(const RGBA& out, size_t i) { return {out[4 * i], out[4 * i + 1], out[4 * i + 2], out[4 * i + 3]}; }

TEST(Pack, MatchesOpenCVByteForByte) {
  const GrayImage a = Noise(1024, 768, 1), b = Noise(1024, 768, 2), c = Noise(1024, 768, 3);
  cv::Mat ones(768, 1024, CV_8UC1, cv::Scalar(255)), want;
  struct Case {
    const char* name;
    RGBA got;
    std::function<void(cv::Mat&)> oracle;
  } cases[] = {
      {"gray", PackGray(a), [&](cv::Mat& m) { cv::cvtColor(Mat(a), m, cv::COLOR_GRAY2RGBA); }},
      {"rgb", PackRGB(a, b, c), [&](cv::Mat& m) { cv::merge(std::vector<cv::Mat>{Mat(a), Mat(b), Mat(c), ones}, m); }},
      {"absdiff", PackAbsDiff(a, b),
       [&](cv::Mat& m) {
         cv::Mat d;
         cv::absdiff(Mat(a), Mat(b), d);
         cv::cvtColor(d, m, cv::COLOR_GRAY2RGBA);
       }},
  };
  for (auto& c : cases) {
    c.oracle(want);
    EXPECT_EQ(c.got, Bytes(want)) << c.name;
  }
}

// Large pictures take the streaming path.
TEST(Pack, LargePicturesMatchOpenCV) {
  const GrayImage a = Noise(2048, 2049, 8), b = Noise(2048, 2049, 9);
  cv::Mat want, d;
  cv::cvtColor(Mat(a), want, cv::COLOR_GRAY2RGBA);
  EXPECT_EQ(PackGray(a), Bytes(want));
  cv::absdiff(Mat(a), Mat(b), d);
  cv::cvtColor(d, want, cv::COLOR_GRAY2RGBA);
  EXPECT_EQ(PackAbsDiff(a, b), Bytes(want));
}

TEST(Pack, BlockedFillsEqualThePlainFill) {
  const auto px = [](int64_t i) { return uint32_t(i * 2654435761u); };
  struct Case { size_t offset; int64_t start, end; } cases[] = {
      {0, 0, 0}, {0, 0, 3}, {0, 0, 256}, {0, 0, 1000}, {4, 1, 999}, {1, 0, 777}, {8, 5, 517}, {12, 3, 2048},
  };
  for (const auto& c : cases) {
    RGBA plain(4 * 2100 + 16, 0xee), cached = plain, stream = plain;
    detail::FillPlain(plain.data() + c.offset, c.start, c.end, px);
    detail::FillCached(cached.data() + c.offset, c.start, c.end, px);
    detail::FillStream(stream.data() + c.offset, c.start, c.end, px);
    EXPECT_EQ(plain, cached) << c.offset << " " << c.start << ".." << c.end;
    EXPECT_EQ(plain, stream) << c.offset << " " << c.start << ".." << c.end;
  }
}

TEST(Pack, PerPixelFormulas) {
  struct Case {
    const char* name;
    RGBA got;
    std::array<uint8_t, 4> want;
  } cases[] = {
      {"signed equal", PackSignedDiff(Flat(2, 2, 77), Flat(2, 2, 77)), {128, 128, 128, 255}},
      {"signed -200", PackSignedDiff(Flat(2, 2, 220), Flat(2, 2, 20)), {0, 0, 0, 255}},
      {"signed -128", PackSignedDiff(Flat(2, 2, 128), Flat(2, 2, 0)), {0, 0, 0, 255}},
      {"signed -127", PackSignedDiff(Flat(2, 2, 127), Flat(2, 2, 0)), {1, 1, 1, 255}},
      {"signed +126", PackSignedDiff(Flat(2, 2, 0), Flat(2, 2, 126)), {254, 254, 254, 255}},
      {"signed +127", PackSignedDiff(Flat(2, 2, 0), Flat(2, 2, 127)), {255, 255, 255, 255}},
      {"signed +255", PackSignedDiff(Flat(2, 2, 0), Flat(2, 2, 255)), {255, 255, 255, 255}},
      {"overlay", PackOverlay(Flat(2, 2, 200), Flat(2, 2, 30)), {200, 30, 30, 255}},
      {"absdiff", PackAbsDiff(Flat(2, 2, 30), Flat(2, 2, 200)), {170, 170, 170, 255}},
      {"masked in", PackAbsDiffMasked(Flat(2, 2, 30), Flat(2, 2, 200), RGBA(4, 1)), {170, 170, 170, 255}},
      {"masked in (any non-zero)", PackAbsDiffMasked(Flat(2, 2, 9), Flat(2, 2, 5), RGBA(4, 7)), {4, 4, 4, 255}},
      {"masked out", PackAbsDiffMasked(Flat(2, 2, 30), Flat(2, 2, 200), RGBA(4, 0)), {0, 0, 96, 255}},
      {"flat", PackFlat(2, 2, 9), {9, 9, 9, 255}},
      {"material 0", PackMaterial(RGBA(4, 0)), {46, 46, 46, 255}},
      {"material 1", PackMaterial(RGBA(4, 1)), {51, 191, 77, 255}},
      {"material 2", PackMaterial(RGBA(4, 2)), {166, 115, 51, 255}},
      {"material 3", PackMaterial(RGBA(4, 3)), {242, 204, 64, 255}},
      {"material 7", PackMaterial(RGBA(4, 7)), {242, 204, 64, 255}},
      {"material 254", PackMaterial(RGBA(4, 254)), {166, 115, 51, 255}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.got.size(), 16u) << c.name;
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(At(c.got, i), c.want) << c.name << " pixel " << i;
  }
}

// A shorter second input, mask or buffer is never read past its end: what it does not cover is
// opaque black, and the output still has the first input's pixel count.
TEST(Pack, ShortInputsPackOnlyWhatTheyHold) {
  const GrayImage a = Flat(4, 4, 200), b = Flat(4, 4, 50);
  GrayImage shortB = Flat(4, 4, 50);
  shortB.Data.resize(6);  // claims 4x4, holds 6
  const GrayImage smallB = Flat(2, 3, 50);
  RGBA mask(16, 1), shortMask(5, 1);
  // Stale bytes in the pool must not show through.
  RGBA stale(64, 0x5a);
  struct Case {
    const char* name;
    std::function<RGBA()> pack;
    size_t pixels, covered;
    std::array<uint8_t, 4> inside;
  } cases[] = {
      {"rgb short g", [&] { return PackRGB(a, shortB, b); }, 16, 6, {200, 50, 50, 255}},
      {"rgb small b", [&] { return PackRGB(a, b, smallB); }, 16, 6, {200, 50, 50, 255}},
      {"rgb short r", [&] { return PackRGB(shortB, a, a); }, 6, 6, {50, 200, 200, 255}},
      {"signed short b", [&] { return PackSignedDiff(a, shortB); }, 16, 6, {0, 0, 0, 255}},
      {"signed small b", [&] { return PackSignedDiff(b, smallB); }, 16, 6, {128, 128, 128, 255}},
      {"overlay short b", [&] { return PackOverlay(a, shortB); }, 16, 6, {200, 50, 50, 255}},
      {"absdiff short b", [&] { return PackAbsDiff(a, smallB); }, 16, 6, {150, 150, 150, 255}},
      {"masked short mask", [&] { return PackAbsDiffMasked(a, b, shortMask); }, 16, 5, {150, 150, 150, 255}},
      {"masked short b", [&] { return PackAbsDiffMasked(a, shortB, mask); }, 16, 6, {150, 150, 150, 255}},
      {"gray short", [&] { return PackGray(shortB); }, 6, 6, {50, 50, 50, 255}},
  };
  for (const auto& c : cases) {
    PutRGBA(RGBA(stale));
    RGBA got = c.pack();
    ASSERT_EQ(got.size(), c.pixels * 4) << c.name;
    for (size_t i = 0; i < c.pixels; ++i) {
      std::array<uint8_t, 4> want = i < c.covered ? c.inside : std::array<uint8_t, 4>{0, 0, 0, 255};
      EXPECT_EQ(At(got, i), want) << c.name << " pixel " << i;
    }
  }
}

// Pooled buffers reach the packers unfilled: each packer writes every byte itself, also where a
// short second input leaves pixels uncovered, on the calling thread, on workers and streaming.
TEST(Pack, EveryPackerWritesEveryByteOfItsBuffer) {
  const struct {
    int64_t w, h;
  } sizes[] = {{37, 29}, {301, 300}, {2048, 2049}};
  for (const auto& sz : sizes) {
    const GrayImage a = Noise(sz.w, sz.h, 1), b = Noise(sz.w, sz.h, 2), c = Noise(sz.w, sz.h, 3);
    GrayImage shortB = b;
    shortB.Data.resize(b.Data.size() / 2 + 1);
    RGBA mask(a.Data.size());
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t(i % 3 == 0);
    const std::span<const uint8_t> shortMask(mask.data(), mask.size() / 3);
    struct Case {
      const char* name;
      std::function<RGBA()> pack;
    } cases[] = {
        {"gray", [&] { return PackGray(a); }},
        {"rgb", [&] { return PackRGB(a, b, c); }},
        {"rgb short green", [&] { return PackRGB(a, shortB, c); }},
        {"material", [&] { return PackMaterial(c.Data); }},
        {"signed diff", [&] { return PackSignedDiff(a, b); }},
        {"signed diff short b", [&] { return PackSignedDiff(a, shortB); }},
        {"overlay", [&] { return PackOverlay(a, b); }},
        {"overlay short b", [&] { return PackOverlay(a, shortB); }},
        {"masked", [&] { return PackAbsDiffMasked(a, b, mask); }},
        {"masked short mask", [&] { return PackAbsDiffMasked(a, b, shortMask); }},
        {"flat", [&] { return PackFlat(int(sz.w), int(sz.h), 9); }},
        {"absdiff", [&] { return PackAbsDiff(a, b); }},
        {"absdiff short b", [&] { return PackAbsDiff(a, shortB); }},
    };
    for (const auto& c : cases)
      EXPECT_EQ(testing::UnwrittenBytes(size_t(sz.w * sz.h) * 4, c.pack), "") << c.name << " " << sz.w << "x" << sz.h;
  }
}

TEST(Pack, BadSizesGiveNothing) {
  GrayImage huge;
  huge.Width = int64_t(1) << 40;
  huge.Height = int64_t(1) << 40;  // the product overflows; the buffer holds 3 bytes
  huge.Data = {1, 2, 3};
  struct Case {
    const char* name;
    RGBA got;
    size_t size;
  } cases[] = {
      {"zero width", PackGray(GrayImage(0, 5)), 0},
      {"negative height", PackGray(GrayImage(-3, -4, std::vector<uint8_t>(12))), 0},
      {"empty second", PackAbsDiff(Flat(2, 2, 1), GrayImage()), 16},
      {"overflowing size", PackGray(huge), 12},
      {"empty material", PackMaterial({}), 0},
      {"flat zero", PackFlat(0, 10, 1), 0},
      {"flat negative", PackFlat(-1, -1, 1), 0},
      {"flat too large", PackFlat(65536, 65536, 1), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.size(), c.size) << c.name;
}

struct Ranges {
  std::mutex mu;
  std::vector<std::pair<int64_t, int64_t>> seen;
  std::vector<std::thread::id> threads;
};

TEST(Pack, SmallPicturesStayOnTheCallingThread) {
  struct Case {
    int workers;
    int64_t n;
    std::vector<std::pair<int64_t, int64_t>> want;
    bool callerOnly;
  } cases[] = {
      {4, 65535, {{0, 65535}}, true},
      {4, 65536, {{0, 16384}, {16384, 32768}, {32768, 49152}, {49152, 65536}}, false},
      {3, 65537, {{0, 21846}, {21846, 43692}, {43692, 65537}}, false},
      {1, 100000, {{0, 100000}}, true},
  };
  for (const auto& c : cases) {
    common::ScopedWorkers w(c.workers);
    Ranges r;
    parallelRows(c.n, [&](int64_t s, int64_t e) {
      std::lock_guard lock(r.mu);
      r.seen.emplace_back(s, e);
      r.threads.push_back(std::this_thread::get_id());
    });
    std::sort(r.seen.begin(), r.seen.end());
    EXPECT_EQ(r.seen, c.want) << c.n;
    if (c.callerOnly) {
      EXPECT_EQ(r.threads, std::vector{std::this_thread::get_id()}) << c.n;
    }
  }
}

TEST(Pack, ResultDoesNotDependOnWorkers) {
  for (int64_t w : {65535, 65536, 300001}) {
    const GrayImage a = Noise(w, 1, 5), b = Noise(w, 1, 6), c = Noise(w, 1, 7);
    RGBA mask(static_cast<size_t>(w));
    for (int64_t i = 0; i < w; ++i) mask[size_t(i)] = uint8_t(i % 3 == 0);
    auto all = [&] {
      return std::vector<RGBA>{PackGray(a), PackRGB(a, b, c), PackMaterial(c.Data), PackSignedDiff(a, b),
                               PackOverlay(a, b), PackAbsDiffMasked(a, b, mask), PackAbsDiff(a, b)};
    };
    std::vector<RGBA> one, many;
    {
      common::ScopedWorkers s(1);
      one = all();
    }
    {
      common::ScopedWorkers s(4);
      many = all();
    }
    EXPECT_EQ(one, many) << w;
  }
}

TEST(RGBAPool, ReusesLargeEnoughBuffers) {
  rgbaPool pool;
  RGBA big(4 << 20);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
  const uint8_t* bigData = big.data();
  pool.Put(std::move(big));
  RGBA got = pool.Get(1 << 20);
  ASSERT_EQ(got.size(), size_t(1) << 20);
  EXPECT_EQ(got.data(), bigData);
  for (size_t i = 0; i < got.size(); i += 4099) ASSERT_EQ(got[i], uint8_t(i * 7)) << i;

  RGBA small(100, 9);
  const uint8_t* smallData = small.data();
  pool.Put(std::move(small));
  RGBA fresh = pool.Get(1 << 20);
  EXPECT_NE(fresh.data(), smallData);
  EXPECT_EQ(fresh.size(), size_t(1) << 20);  // not filled: the packer writes it
  EXPECT_EQ(pool.Size(), 0u);  // the too-small buffer was dropped

  // Re-cut beyond its length within its capacity: the same block, its leading bytes kept.
  RGBA roomy(64, 3);
  roomy.reserve(4096);
  const uint8_t* roomyData = roomy.data();
  pool.Put(std::move(roomy));
  RGBA grown = pool.Get(4000);
  EXPECT_EQ(grown.data(), roomyData);
  ASSERT_EQ(grown.size(), 4000u);
  EXPECT_EQ(RGBA(grown.begin(), grown.begin() + 64), RGBA(64, 3));

  pool.Put(RGBA());
  EXPECT_EQ(pool.Size(), 0u);
  for (size_t i = 0; i < rgbaPool::kMaxBuffers + 3; ++i) pool.Put(RGBA(10));
  EXPECT_EQ(pool.Size(), rgbaPool::kMaxBuffers);
}

TEST(RGBAPool, PicksTheSmallestFit) {
  rgbaPool pool;
  RGBA a(1000), b(300), c(600);
  const uint8_t* cData = c.data();
  pool.Put(std::move(a));
  pool.Put(std::move(b));
  pool.Put(std::move(c));
  EXPECT_EQ(pool.Get(500).data(), cData);
  EXPECT_EQ(pool.Size(), 2u);
}

TEST(RGBAPool, RepackOfTheSameSizeReusesItsBuffer) {
  const GrayImage img = Noise(300, 300, 4);
  RGBA first = PackGray(img);
  const uint8_t* data = first.data();
  PutRGBA(std::move(first));
  RGBA second = PackGray(img);
  EXPECT_EQ(second.data(), data);
  EXPECT_EQ(second, PackGray(img));
}

TEST(RGBAPool, SafeFromSeveralThreads) {
  rgbaPool pool;
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([&pool, t] {
      for (int i = 0; i < 500; ++i) {
        RGBA b = pool.Get(size_t(64 + (i + t) % 7 * 16));
        b[0] = uint8_t(t);
        pool.Put(std::move(b));
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_LE(pool.Size(), rgbaPool::kMaxBuffers);
}

}  // namespace
}  // namespace quev::ui
