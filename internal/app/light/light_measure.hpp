// The measurement job's work: rendering only the box, and its grey statistics per channel.
#pragma once

#include <span>
#include <vector>

#include "app/light/light_rect.hpp"
#include "core/gray.hpp"
#include "core/light.hpp"

namespace quev::app::light {

// Grey-value statistics of one camera channel; Roi in full-image pixels.
struct channelStat {
  core::CameraChannel ch = core::CameraRed;
  core::GvStats stats;
};

// Rows of one strip of the box: a render this tall stays on the thread that asks for it.
inline constexpr int64_t kStripRows = 64;
// From this many pixels on, a box's strips are spread over the workers.
inline constexpr int64_t kParallelBoxPixels = int64_t(1) << 20;

// One w x h render of r per channel, in the channels' order: RenderChannel of the box's
// sub-scene, copied and rendered strip by strip. A box not inside ls gives empty images.
std::vector<core::GrayImage> renderBox(const core::LightScene& ls, const core::LightSetting& light,
                                       std::span<const core::CameraChannel> channels, const pixelRect& r);

// MeasureGv of each channel's render of r, with Roi = r; a channel whose measurement fails is
// left out.
std::vector<channelStat> measureBox(const core::LightScene& ls, const core::LightSetting& light,
                                    std::span<const core::CameraChannel> channels, const pixelRect& r);

}  // namespace quev::app::light
