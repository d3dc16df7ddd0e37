// The alignment template's light and the flat-image test.
#include "app/defect/align_light.hpp"

#include <algorithm>
#include <array>
#include <mutex>

#include "common/parallel.hpp"

namespace quev::app::defect {

common::Result<core::LightSetting> alignTemplateLight(const snap::Meta* meta, const core::LightSetting& light) {
  if (meta && !meta->Recipe.Light.Channels.empty()) {
    if (auto ok = snap::CheckLightColors(*meta); !ok) return common::Fail(ok.error());
    return meta->Recipe.Core().Light;
  }
  return light.Clone();
}

int histPercentile(std::span<const int64_t, 256> hist, int64_t count, int p) {
  int64_t need = (count * p + 99) / 100;
  if (need < 1) need = 1;
  int64_t sum = 0;
  for (int v = 0; v < 256; ++v) {
    sum += hist[static_cast<size_t>(v)];
    if (sum >= need) return v;
  }
  return 255;
}

namespace {

// Above this many pixels the test samples every (n >> 20)-th one.
constexpr int kSampleShift = 20;
constexpr int64_t kFullSampleMax = int64_t{1} << kSampleShift;
constexpr int kMinSpread = 3;
constexpr int64_t kParallelSamples = int64_t{1} << 18;
constexpr int64_t kSampleBlock = int64_t{1} << 16;

}  // namespace

bool imageFlat(const core::GrayImage* image) {
  if (!image || image->Width < 1 || image->Height < 1) return true;
  const int64_t n = image->Width * image->Height;
  if (static_cast<int64_t>(image->Data.size()) < n) return true;
  const int64_t step = n <= kFullSampleMax ? 1 : n >> kSampleShift;
  const int64_t count = (n + step - 1) / step;
  // A sample this sparse touches every cache line of a large image: its blocks are counted side
  // by side (sums, so the split does not matter).
  std::array<int64_t, 256> hist{};
  std::mutex mu;
  const int64_t block = count >= kParallelSamples ? kSampleBlock : count;
  common::ParallelRows((count + block - 1) / block, [&](int64_t b0, int64_t b1) {
    std::array<int64_t, 256> part{};
    const uint8_t* px = image->Data.data();
    for (int64_t k = b0 * block, end = std::min(count, b1 * block); k < end; ++k) {
      ++part[px[static_cast<size_t>(k * step)]];
    }
    std::lock_guard lock(mu);
    for (size_t v = 0; v < part.size(); ++v) hist[v] += part[v];
  });
  return histPercentile(hist, count, 95) - histPercentile(hist, count, 5) < kMinSpread;
}

}  // namespace quev::app::defect
