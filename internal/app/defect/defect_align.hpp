// The alignment a run of the defect page made, where the page keeps it, and the page's
// alignment state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/buffer.hpp"
#include "core/gray.hpp"
#include "core/light.hpp"
#include "core/verdict.hpp"
#include "model/info.hpp"

namespace quev::app::defect {

// The alignment result of one run; never changed once stored.
struct AlignOutcome {
  int Rev = 0;  // of the snapshot the run used
  bool Usable = false;
  core::AlignReport Report;
  std::shared_ptr<const core::GrayImage> Image;            // the capture in the model's frame
  std::shared_ptr<const common::Bytes> NoData;             // 1 where no data or near the border
  double ElapsedMs = 0;
  std::string Err;  // building the template or aligning failed
  int Channel = 0;
  bool TplFlat = false;
  bool RawFlat = false;
  uint64_t GoldenRev = 0;  // the board's AlignRev the template was built for; 0 without a usable board
};

// The working-size template with its reuse key.
struct alignTemplate {
  std::shared_ptr<const model::Scene> scene;  // compared by identity
  int ch = 0;
  core::LightSetting light;  // compared by value
  int scale = 0;
  uint64_t goldenRev = 0;
  std::shared_ptr<const core::GrayImage> img;
  // The full-size design picture the template was painted over; an aligned run shows it as
  // its golden image.
  std::shared_ptr<const core::GrayImage> design;
};

// Replaced whole by each applied run and emptied by a model load.
struct defectAlignState {
  std::shared_ptr<const core::GrayImage> raw;  // as fetched or rendered
  std::shared_ptr<const AlignOutcome> alignOut;
  std::shared_ptr<const core::GrayImage> aligned;  // only when the last alignment was usable
  int alignedRev = 0;
  std::optional<alignTemplate> tpl;
};

enum alignState : int { alignOff = 0, alignWorking = 1, alignDone = 2, alignFailed = 3 };

// "off", "working", "done", "failed"; "off" for any other value. Pages build their keys from it.
const char* key(alignState s);

}  // namespace quev::app::defect
