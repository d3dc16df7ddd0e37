// Scene edits and defect strokes painted into golden/test pairs, with one full-image noise pass.
#include "core/defect_pair.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/parallel.hpp"
#include "core/gaussian_pass.hpp"
#include "core/pixel_round.hpp"
#include "core/stroke_weight.hpp"

namespace quev::core {
namespace {

bool SceneValid(const LightScene& s) {
  if (s.Width < 0 || s.Height < 0) return false;
  const auto n = static_cast<size_t>(s.Width * s.Height);
  return s.Material.size() == n && s.Texture.size() == n;
}

// The unrounded values of the pixels strokes touched, in pieces of a row that take memory only
// once a stroke touches them.
class PaintedValues {
 public:
  static constexpr int64_t kSpan = 256;
  struct Piece {
    double value[kSpan];
    uint8_t touched[kSpan];
  };

  PaintedValues(int64_t w, int64_t h) : per_row_((w + kSpan - 1) / kSpan), pieces_(static_cast<size_t>(per_row_ * h)) {}

  // The piece holding columns k * kSpan .. of row y, or null when no stroke touched it.
  const Piece* At(int64_t y, int64_t k) const { return pieces_[static_cast<size_t>(y * per_row_ + k)].get(); }
  Piece& Take(int64_t y, int64_t k) {
    auto& p = pieces_[static_cast<size_t>(y * per_row_ + k)];
    if (!p) p = std::make_unique<Piece>();
    return *p;
  }
  int64_t PerRow() const { return per_row_; }

 private:
  int64_t per_row_;
  std::vector<std::unique_ptr<Piece>> pieces_;
};

// Strokes are weighed a group at a time, the group's render windows together at most this many
// pixels (or one stroke), so overlapping large strokes do not add up in memory.
int64_t GroupPixels(int64_t w, int64_t h) { return std::max<int64_t>(w * h, int64_t{1} << 20); }

constexpr int64_t kWeightRows = 16;

// A few rows of one stroke's render window: its weights times its channel factor, 0 where untouched.
struct WeightRows {
  size_t stroke;
  int64_t y0, y1;
  std::vector<double> value;
};

PaintedValues PaintStrokes(const LightScene& painted, const ChannelTransfer& t, int channel,
                           const std::vector<DefectStroke>& strokes) {
  const int64_t w = painted.Width, h = painted.Height;
  PaintedValues values(w, h);
  std::vector<detail::Window> wins(strokes.size());
  for (size_t si = 0; si < strokes.size(); ++si)
    if (strokes[si].ChannelFactor(channel) > 0) wins[si] = detail::renderWindow(detail::strokeBounds(strokes[si]), w, h);

  std::vector<WeightRows> tasks;
  for (size_t first = 0; first < strokes.size();) {
    // The next group of strokes, in batches of rows.
    size_t last = first;
    int64_t pixels = 0;
    tasks.clear();
    for (; last < strokes.size(); ++last) {
      const detail::Window& win = wins[last];
      if (win.Empty()) continue;
      if (!tasks.empty() && pixels + win.Area() > GroupPixels(w, h)) break;
      pixels += win.Area();
      for (int64_t y = win.Y0; y < win.Y1; y += kWeightRows) tasks.push_back({last, y, std::min(win.Y1, y + kWeightRows), {}});
    }
    // A weight depends on its stroke only, so all rows of the group are weighed in parallel.
    common::ParallelBatches(static_cast<int64_t>(tasks.size()), 1, [&](int64_t t0, int64_t t1) {
      for (int64_t ti = t0; ti < t1; ++ti) {
        WeightRows& task = tasks[static_cast<size_t>(ti)];
        const DefectStroke& s = strokes[task.stroke];
        const detail::Window& win = wins[task.stroke];
        const double r = s.ChannelFactor(channel);
        const Point end = detail::strokeEnd(s);
        const double ramp = s.Shape == ShapePolygon ? detail::polygonRamp(s) : 0;
        const int64_t ww = win.X1 - win.X0;
        task.value.assign(static_cast<size_t>((task.y1 - task.y0) * ww), 0.0);
        for (int64_t y = task.y0; y < task.y1; ++y) {
          double* row = task.value.data() + (y - task.y0) * ww;
          const auto put = [&](int64_t x, double v) {
            // A weight that is not a number counts as none.
            if (v > 0) row[x - win.X0] = v;
          };
          const double fy = static_cast<double>(y);
          if (s.Shape == ShapePolygon) {
            // The row's shape weights first, into the row itself.
            detail::polygonRow(s, ramp, fy).weights(win.X0, win.X1, row);
            for (int64_t x = win.X0; x < win.X1; ++x) {
              const double w = row[x - win.X0];
              row[x - win.X0] = 0;
              put(x, detail::finishWeight(w, static_cast<double>(x), fy, s) * r);
            }
            continue;
          }
          for (int64_t x = win.X0; x < win.X1; ++x) put(x, detail::strokeWeight(static_cast<double>(x), fy, end, s, ramp) * r);
        }
      }
    });
    // Then each touched pixel's value, strokes in list order: from the latest earlier value
    // there, else the unpainted render, with this stroke's amplitude applied. A pixel depends
    // on its own earlier values only, so bands of rows go to the workers.
    int64_t top = h, bottom = 0;
    for (const WeightRows& task : tasks) {
      top = std::min(top, task.y0);
      bottom = std::max(bottom, task.y1);
    }
    common::ParallelBatches(bottom - top, kWeightRows, [&](int64_t b0, int64_t b1) {
      const int64_t r0 = top + b0, r1 = top + b1;
      for (const WeightRows& task : tasks) {
        const int64_t y0 = std::max(task.y0, r0), y1 = std::min(task.y1, r1);
        if (y0 >= y1) continue;
        const DefectStroke& s = strokes[task.stroke];
        const detail::Window& win = wins[task.stroke];
        const int64_t ww = win.X1 - win.X0;
        for (int64_t y = y0; y < y1; ++y) {
          const double* row = task.value.data() + (y - task.y0) * ww;
          for (int64_t x = win.X0; x < win.X1; ++x) {
            const double v = row[x - win.X0];
            if (!(v > 0)) continue;
            PaintedValues::Piece& p = values.Take(y, x / PaintedValues::kSpan);
            const auto i = static_cast<size_t>(x % PaintedValues::kSpan);
            const double base = p.touched[i] ? p.value[i] : LinearValue(t, painted, y * w + x);
            p.value[i] = detail::applyAmplitude(base, v, s);
            p.touched[i] = 1;
          }
        }
      }
    });
    first = last;
  }
  return values;
}

// Calls fn(index, value) for each painted pixel of row y in columns x0..x1-1, left to right.
template <class F>
void ForPainted(const PaintedValues& values, int64_t w, int64_t y, int64_t x0, int64_t x1, const F& fn) {
  constexpr int64_t span = PaintedValues::kSpan;
  for (int64_t k = x0 / span; k * span < x1; ++k) {
    const PaintedValues::Piece* p = values.At(y, k);
    if (!p) continue;
    const int64_t a = std::max(x0, k * span), b = std::min(x1, (k + 1) * span);
    for (int64_t x = a; x < b; ++x)
      if (p->touched[x - k * span]) fn(y * w + x, p->value[x - k * span]);
  }
}

DefectPair RenderPair(const LightScene& scene, const LightSetting& light, int channel,
                      const std::vector<SceneStroke>& sceneStrokes, const std::vector<DefectStroke>& strokes,
                      double readSigma, double shotGain, uint32_t noiseSeed, bool wantGolden) {
  DefectPair out;
  if (wantGolden) out.Golden = RenderChannel(scene, light, channel);
  if (!SceneValid(scene)) {
    out.Test = RenderChannel(scene, light, channel);
    return out;
  }
  LightScene edited;
  if (!sceneStrokes.empty()) edited = PaintScene(scene, sceneStrokes);
  const LightScene& painted = sceneStrokes.empty() ? scene : edited;
  const ChannelTransfer t = NewChannelTransfer(light, channel);
  const PaintedValues values = PaintStrokes(painted, t, channel, strokes);
  const int64_t w = painted.Width, h = painted.Height;
  if (w == 0 || h == 0) {
    out.Test = GrayImage(w, h);
    return out;
  }

  if (!(readSigma > 0) && !(shotGain > 0)) {
    out.Test = RenderChannel(painted, light, channel);
    uint8_t* px = out.Test.Data.data();
    common::ParallelBatches(h, kWeightRows, [&](int64_t y0, int64_t y1) {
      for (int64_t y = y0; y < y1; ++y)
        ForPainted(values, w, y, 0, w, [&](int64_t i, double v) { px[i] = ClampByte(v); });
    });
    return out;
  }

  // Every test pixel is rewritten from its unrounded value; painted pixels are redone from
  // their painted values afterwards within the same range.
  out.Test = GrayImage(w, h, common::kNoFill);
  uint8_t* px = out.Test.Data.data();
  const double read2 = readSigma * readSigma, shot = shotGain;
  detail::GaussianPass(noiseSeed, out.Test.Data.size(), [&](size_t begin, size_t end, const double* g) {
    // The unrounded render of the range, then its noise.
    std::vector<double> v(end - begin);
    for (size_t i = begin; i < end; ++i) v[i - begin] = LinearValue(t, painted, static_cast<int64_t>(i));
    detail::NoisyBytes(v.data(), g, end - begin, shot, read2, px + begin);
    const auto b = static_cast<int64_t>(begin), e = static_cast<int64_t>(end);
    const int64_t rowFirst = b / w, rowLast = (e - 1) / w;
    for (int64_t y = rowFirst; y <= rowLast; ++y) {
      ForPainted(values, w, y, std::max<int64_t>(0, b - y * w), std::min(w, e - y * w), [&](int64_t i, double v) {
        px[i] = detail::RoundByte(v + g[i - b] * std::sqrt(std::max(v, 0.0) * shot + read2));
      });
    }
  });
  return out;
}

}  // namespace

LightScene PaintScene(const LightScene& scene, const std::vector<SceneStroke>& strokes) {
  LightScene out = scene;
  if (!SceneValid(out)) return out;
  const int64_t w = out.Width, h = out.Height;
  for (const SceneStroke& s : strokes) {
    const Point end = detail::sceneStrokeEnd(s);
    const uint8_t shape = s.Shape == ShapeLine || s.Shape == ShapeRect ? s.Shape : ShapeSpot;
    const detail::Window win = detail::renderWindow(detail::shapeBounds(shape, s.X, s.Y, end.X, end.Y, s.Radius), w, h);
    const double rx0 = std::min(s.X, end.X), rx1 = std::max(s.X, end.X);
    const double ry0 = std::min(s.Y, end.Y), ry1 = std::max(s.Y, end.Y);
    for (int64_t y = win.Y0; y < win.Y1; ++y) {
      for (int64_t x = win.X0; x < win.X1; ++x) {
        const double fx = static_cast<double>(x), fy = static_cast<double>(y);
        double weight;
        if (shape == ShapeRect) {
          weight = fx >= rx0 && fx <= rx1 && fy >= ry0 && fy <= ry1 ? 1 : 0;
        } else {
          weight = detail::shapeWeight(detail::distanceToShape(shape, fx, fy, s.X, s.Y, end), s.Radius, 0);
        }
        if (!(weight > 0)) continue;
        const auto i = static_cast<size_t>(y * w + x);
        if (s.Mode != SceneMaterial) {
          double f = (1 + (s.Factor - 1) * weight) * static_cast<double>(out.Texture[i]);
          f = f < 0 ? 0 : (f > 4 ? 4 : f);
          out.Texture[i] = static_cast<float>(f);
        } else if (weight > 0.5) {
          out.Material[i] = s.Material;
        }
      }
    }
  }
  return out;
}

DefectPair RenderDefectPair(const LightScene& scene, const LightSetting& light, int channel,
                            const std::vector<SceneStroke>& sceneStrokes, const std::vector<DefectStroke>& strokes,
                            double readSigma, double shotGain, uint32_t noiseSeed) {
  return RenderPair(scene, light, channel, sceneStrokes, strokes, readSigma, shotGain, noiseSeed, true);
}

DefectPair RenderDefectPairWarped(const LightScene& scene, const LightSetting& light, int channel,
                                  const std::vector<SceneStroke>& sceneStrokes,
                                  const std::vector<DefectStroke>& strokes, const SensorNoise& noise,
                                  const WarpParams& warp) {
  if (warp.GeometryIdentity()) {
    return RenderDefectPair(scene, light, channel, sceneStrokes, strokes, noise.ReadSigma, noise.ShotGain, noise.Seed);
  }
  DefectPair flat = RenderDefectPair(scene, light, channel, sceneStrokes, strokes, 0, 0, noise.Seed);
  const WarpParams geometry = warp.Geometry();
  DefectPair out;
  out.Golden = ApplyWarp(flat.Golden, geometry, 0);
  out.Test = AddSensorNoise(ApplyWarp(flat.Test, geometry, 0), noise);
  return out;
}

GrayImage RenderGoodSample(const LightScene& scene, const LightSetting& light, int channel, const SensorNoise& noise) {
  return RenderPair(scene, light, channel, {}, {}, noise.ReadSigma, noise.ShotGain, noise.Seed, false).Test;
}

}  // namespace quev::core
