// The application's golden board: its settings, its scene and the build it queues on a new scene.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/golden/golden_queries.hpp"
#include "app/golden_board.hpp"
#include "core/light.hpp"
#include "model/info.hpp"

namespace quev::app::golden {

// The overlay of the golden mask.
struct goldenView {
  uint8_t R = 255, G = 0, B = 255;
  int Opacity = 50;
  bool ShowMetal = true;
  bool ShowSR = true;
  bool ShowBand = false;
  bool operator==(const goldenView&) const = default;
};

goldenView defaultGoldenView();

// A grey range taken inside Lo..Hi, or outside it when inverted.
struct grayRange {
  int Lo = 128, Hi = 255;
  bool Invert = false;
  bool operator==(const grayRange&) const = default;
};

inline constexpr const char* kGoldenJob = "golden";

class goldenBoard : public GoldenBoard, public goldenQueries {
 public:
  explicit goldenBoard(App& app) : app(&app) {}
  // Starts over on the scene; with one, the first build (the saved board, else an automatic
  // metal mask) is queued as job "golden".
  void modelLoaded(std::shared_ptr<const model::Scene> s) override;

  std::shared_ptr<const model::Scene> BoardScene() const override { return scene; }
  bool Ready() const override;
  bool Empty() const override;
  uint64_t Rev() const override { return rev; }
  uint64_t LearnRev() const override { return learnRev; }
  uint64_t AlignRev() const override { return alignRev; }
  std::shared_ptr<const goldenDerived> Derived() const override { return derived; }

  App* app;
  core::CameraChannel Channel = core::CameraRed;
  grayRange Range;    // being edited
  grayRange Applied;  // that of the current mask
  int Padding = 4;
  int SRInset = 4;
  goldenView View = defaultGoldenView();

  std::shared_ptr<const model::Scene> scene;
  std::vector<uint8_t> mask;  // the metal mask; empty when none
  std::shared_ptr<const goldenDerived> derived;
  uint64_t generation = 0, rev = 0, learnRev = 0, alignRev = 0;
  std::vector<std::string> queue;  // operations waiting for the job
  bool running = false;            // an operation of the queue runs
  std::string message;

 private:
  void runNext();
};

std::unique_ptr<goldenBoard> newGoldenBoard(App& app);

// Registers the golden page (order 3) and makes the board the application's.
void RegisterGoldenPanel();

}  // namespace quev::app::golden
