// What the golden board needs of the defect page, which implements it: the page stays out of
// this folder, and the board finds it by its ID.
#pragma once

#include "core/noise.hpp"

namespace quev::app {
class App;
}

namespace quev::app::golden {

inline constexpr const char* kDefectPageID = "defect";

class goldenDefectLink {
 public:
  virtual ~goldenDefectLink() = default;
  // The sensor noise the page renders its test image with.
  virtual core::SensorNoise GoldenNoise() const = 0;
  // Runs the inspection again on new derived data.
  virtual void requestRun() = 0;
};

// The profile's page "defect" when it takes the link; none otherwise.
goldenDefectLink* defectLinkOf(App* app);

}  // namespace quev::app::golden
