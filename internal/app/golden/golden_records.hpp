// The golden board's records: overlay settings, design geometry, queued operations, the
// snapshot a job works on and what it returns.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/golden/golden_queries.hpp"
#include "core/gray.hpp"
#include "core/light.hpp"
#include "core/noise.hpp"
#include "core/similarity.hpp"
#include "golden/shape.hpp"
#include "golden/user_mask.hpp"
#include "model/info.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::golden {

using Rgb = std::array<uint8_t, 3>;
using ImagePtr = std::shared_ptr<const core::GrayImage>;
using ScenePtr = std::shared_ptr<const model::Scene>;

// Overlay display settings.
struct goldenView {
  Rgb Color{255, 0, 255};
  int Opacity = 50;  // percent, 0..100
  bool ShowMask = true;
  bool ShowSR = true;
  bool ShowBand = false;
  bool operator==(const goldenView&) const = default;
};

goldenView defaultGoldenView();

inline constexpr Rgb goldenBandColor{70, 140, 255};
inline constexpr Rgb goldenSRColor{0, 200, 0};

// The model's design layers registered to the source picture; built once per model.
struct goldenGeometry {
  ScenePtr scene;
  core::Similarity fit;  // at working scale 2; identity when not registered
  bool registered = false;
  MaskPtr srReal;     // design SR: reg == 1
  MaskPtr srPic;      // design SR refined on the picture, or none
  MaskPtr metalReal;  // design Metal: reg == 3
  std::shared_ptr<const std::vector<uint8_t>> reg;  // registered design material map

  const MaskPtr& srMask() const { return srPic ? srPic : srReal; }
};
using GeometryPtr = std::shared_ptr<const goldenGeometry>;
using DerivedPtr = std::shared_ptr<const goldenDerived>;
// A derived set not yet taken over: the board stamps its revision into it.
using NewDerived = std::shared_ptr<goldenDerived>;

enum goldenOpKind : int {
  goldenOpInit = 0,
  goldenOpAuto = 1,
  goldenOpRange = 2,
  goldenOpMorph = 3,
  goldenOpAddShape = 4,
  goldenOpEraseShape = 5,
  goldenOpArea = 6,
  goldenOpUndo = 7,
  goldenOpLoad = 8,
  goldenOpSave = 9,
  goldenOpDerive = 10,
  goldenOpChannel = 11,
  goldenOpView = 12,
  goldenOpAddUserRegion = 13,
  goldenOpRemoveUserRegion = 14,
  goldenOpClearUserRegions = 15,
};

// Any value other than the first three dilates.
enum goldenMorph : int { morphOpen = 0, morphClose = 1, morphErode = 2, morphDilate = 3 };

// One queued operation; only the fields its kind names are used.
struct goldenOp {
  goldenOpKind kind = goldenOpInit;
  int lo = 0, hi = 0;
  bool out = false;
  int morph = morphOpen;
  int n = 0;
  quev::golden::Shape shape{};
  int minGV = 0;
  int64_t minArea = 0;
  bool fill = false;
  quev::golden::Target target = quev::golden::Target::Metal;
  quev::golden::Region region{};
  bool all = false;
};

// One undo step: the mask and the applied range before a change.
struct goldenSnap {
  MaskPtr metal;
  int lo = 0, hi = 0;
  bool out = false;
};

// The snapshot one job works on; built on the UI thread when the job starts.
struct goldenInput {
  goldenOp op;
  ScenePtr scene;
  std::string model;  // the model's identifier
  core::LightSetting light;
  core::SensorNoise noise;
  std::string dir;  // board folder, only for the first build, load and save
  int channel = 0;
  ImagePtr src;
  int srcCh = 0;
  GeometryPtr geo;
  MaskPtr metal;
  int appLo = 128, appHi = 255;
  bool appOut = false;
  int padding = 4, srInset = 4;
  quev::golden::UserMask user;
  DerivedPtr derived;
  std::optional<goldenSnap> snap;  // the undo step to restore
  goldenView view;
  bool wantPic = false;
};

struct goldenResult {
  ImagePtr src;
  int srcCh = 0;
  GeometryPtr geo;
  MaskPtr metal;
  int lo = 128, hi = 255;
  bool out = false;
  int channel = 0;
  int padding = 4, srInset = 4;
  quev::golden::UserMask user;
  bool userOnly = false;
  NewDerived derived;  // a new derived set, or none
  std::optional<ui::RGBABuffer> pic;  // packed RGBA overlay picture
  bool changed = false;
  bool restore = false;
  bool loaded = false;
  bool saved = false;
  std::string msgKey, msgText;
  bool msgErr = false;
  bool fallback = false;
};

}  // namespace quev::app::golden
