// Display packing: grey images, composites, material maps and differences as RGBA for the viewer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/gray.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::ui {

// Below this many pixels a packer stays on the calling thread.
inline constexpr int64_t kParallelPixels = 65536;
// PackFlat refuses larger pictures (1 GiB of RGBA).
inline constexpr int64_t kMaxFlatPixels = int64_t(16384) * 16384;

// Runs op over [0, n): on the calling thread below kParallelPixels, else in contiguous ranges of
// ceil(n / workers) pixels, one worker each; returns when all are done.
void parallelRows(int64_t n, const std::function<void(int64_t start, int64_t end)>& op);

// The pixels an image really holds: width x height, but never more than its buffer, and 0 for
// a zero or negative size.
int64_t PixelCount(const core::GrayImage& img);

// Every packer returns 4 bytes (R, G, B, 255) per pixel of its first input, in a buffer from
// the RGBA pool. Pixels that every input covers get the packer's colour; the rest are opaque
// black, so a short second input never shows stale or foreign bytes.
RGBABuffer PackGray(const core::GrayImage& img);
RGBABuffer PackRGB(const core::GrayImage& r, const core::GrayImage& g, const core::GrayImage& b);
// Material codes, one per pixel; the low two bits choose base, sr, open or metal.
RGBABuffer PackMaterial(std::span<const uint8_t> codes);
// Grey 128 + (b - a), clamped: brighter b above mid-grey, darker below.
RGBABuffer PackSignedDiff(const core::GrayImage& a, const core::GrayImage& b);
// a brighter in red, b brighter in cyan.
RGBABuffer PackOverlay(const core::GrayImage& a, const core::GrayImage& b);
// |a - b| as grey where mask is non-zero, dark blue (0, 0, 96) elsewhere.
RGBABuffer PackAbsDiffMasked(const core::GrayImage& a, const core::GrayImage& b,
                              std::span<const uint8_t> mask);
// A uniform w x h picture; empty for a zero, negative or oversized picture.
RGBABuffer PackFlat(int w, int h, uint8_t v);
RGBABuffer PackAbsDiff(const core::GrayImage& a, const core::GrayImage& b);

// The material colours (R, G, B) by code AND 3.
inline constexpr uint8_t kMaterialColours[4][3] = {{46, 46, 46}, {51, 191, 77}, {166, 115, 51}, {242, 204, 64}};

}  // namespace quev::ui
