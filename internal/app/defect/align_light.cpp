// The alignment template's light and the flat-image test.
#include "app/defect/align_light.hpp"

#include <array>

namespace quev::app::defect {

common::Result<core::LightSetting> alignTemplateLight(const snap::Meta* meta, const core::LightSetting& light) {
  if (meta && !meta->Recipe.Light.Channels.empty()) {
    // The renderer lights nothing for an unknown colour: a black template would read as a
    // light that is off.
    const auto& ch = meta->Recipe.Light.Channels;
    for (size_t i = 0; i < ch.size(); ++i)
      if (ch[i].Color < 0 || ch[i].Color >= core::kLightColorCount)
        return common::Fail(common::Errorf("snap: light channel {}: unknown color {}", i, ch[i].Color));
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

}  // namespace

bool imageFlat(const core::GrayImage* image) {
  if (!image || image->Width < 1 || image->Height < 1) return true;
  const int64_t n = image->Width * image->Height;
  if (static_cast<int64_t>(image->Data.size()) < n) return true;
  const int64_t step = n <= kFullSampleMax ? 1 : n >> kSampleShift;
  std::array<int64_t, 256> hist{};
  int64_t count = 0;
  for (int64_t i = 0; i < n; i += step) {
    ++hist[image->Data[static_cast<size_t>(i)]];
    ++count;
  }
  if (count == 0) return true;
  return histPercentile(hist, count, 95) - histPercentile(hist, count, 5) < kMinSpread;
}

}  // namespace quev::app::defect
