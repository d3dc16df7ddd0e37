// Scene edits and defect strokes painted into golden/test pairs, with one full-image noise pass.
#include "core/defect_pair.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/gaussian_pass.hpp"
#include "core/pixel_round.hpp"
#include "core/row_tasks.hpp"
#include "core/stroke_weight.hpp"

namespace quev::core {
namespace {

bool SceneValid(const LightScene& s) {
  if (s.Width < 0 || s.Height < 0) return false;
  const auto n = static_cast<size_t>(s.Width * s.Height);
  return s.Material.size() == n && s.Texture.size() == n;
}

// The unrounded values of the pixels strokes touched, by row; a row takes memory only once a
// stroke touches it.
class PaintedValues {
 public:
  explicit PaintedValues(int64_t w, int64_t h) : w_(w), rows_(static_cast<size_t>(h)) {}

  struct Row {
    std::unique_ptr<double[]> value;
    std::unique_ptr<uint8_t[]> touched;
  };
  // Row y, or null when no stroke touched it.
  const Row* At(int64_t y) const {
    const Row& r = rows_[static_cast<size_t>(y)];
    return r.value ? &r : nullptr;
  }
  Row& Take(int64_t y) {
    Row& r = rows_[static_cast<size_t>(y)];
    if (!r.value) {
      r.value = std::make_unique<double[]>(static_cast<size_t>(w_));
      r.touched = std::make_unique<uint8_t[]>(static_cast<size_t>(w_));
    }
    return r;
  }
 private:
  int64_t w_;
  std::vector<Row> rows_;
};

// One stroke's weights (times its channel factor) over its render window, 0 where untouched.
struct Weights {
  detail::Window win;
  std::vector<double> value;
};

// Strokes are weighed a group at a time, the weights of a group's windows together at most
// this many pixels (or one stroke), so overlapping large strokes do not add up in memory.
int64_t GroupPixels(int64_t w, int64_t h) { return std::max<int64_t>(w * h, int64_t{1} << 20); }

constexpr int64_t kWeightRows = 16;

PaintedValues PaintStrokes(const LightScene& painted, const ChannelTransfer& t, int channel,
                           const std::vector<DefectStroke>& strokes) {
  const int64_t w = painted.Width, h = painted.Height;
  PaintedValues values(w, h);
  std::vector<detail::Window> wins(strokes.size());
  for (size_t si = 0; si < strokes.size(); ++si)
    if (strokes[si].ChannelFactor(channel) > 0) wins[si] = detail::renderWindow(detail::strokeBounds(strokes[si]), w, h);

  std::vector<Weights> group;
  struct Task {
    size_t stroke;
    int64_t y0, y1;
  };
  std::vector<Task> tasks;
  for (size_t first = 0; first < strokes.size();) {
    // The next group of strokes with windows, and its rows in batches.
    size_t last = first;
    int64_t pixels = 0;
    group.clear();
    tasks.clear();
    for (; last < strokes.size(); ++last) {
      const detail::Window& win = wins[last];
      if (win.Empty()) continue;
      if (!group.empty() && pixels + win.Area() > GroupPixels(w, h)) break;
      pixels += win.Area();
      group.push_back({win, std::vector<double>(static_cast<size_t>(win.Area()), 0.0)});
      for (int64_t y = win.Y0; y < win.Y1; y += kWeightRows) tasks.push_back({last, y, std::min(win.Y1, y + kWeightRows)});
    }
    // A weight depends on its stroke only, so all rows of the group are weighed in parallel.
    std::vector<size_t> slot(last - first, 0);
    for (size_t si = first, g = 0; si < last; ++si)
      if (!wins[si].Empty()) slot[si - first] = g++;
    detail::RowBatches(static_cast<int64_t>(tasks.size()), 1, [&](int64_t t0, int64_t t1) {
      for (int64_t ti = t0; ti < t1; ++ti) {
        const Task& task = tasks[static_cast<size_t>(ti)];
        const DefectStroke& s = strokes[task.stroke];
        Weights& wt = group[slot[task.stroke - first]];
        const double r = s.ChannelFactor(channel);
        const Point end = detail::strokeEnd(s);
        const int64_t ww = wt.win.X1 - wt.win.X0;
        for (int64_t y = task.y0; y < task.y1; ++y) {
          double* row = wt.value.data() + (y - wt.win.Y0) * ww;
          for (int64_t x = wt.win.X0; x < wt.win.X1; ++x) {
            const double v = detail::strokeWeight(static_cast<double>(x), static_cast<double>(y), end, s) * r;
            // A weight that is not a number counts as none.
            if (v > 0) row[x - wt.win.X0] = v;
          }
        }
      }
    });
    // Then, in stroke order, each touched pixel's value from the latest earlier value there,
    // else the unpainted render, with this stroke's amplitude applied.
    for (size_t si = first; si < last; ++si) {
      if (wins[si].Empty()) continue;
      const Weights& wt = group[slot[si - first]];
      const DefectStroke& s = strokes[si];
      const int64_t ww = wt.win.X1 - wt.win.X0;
      for (int64_t y = wt.win.Y0; y < wt.win.Y1; ++y) {
        const double* row = wt.value.data() + (y - wt.win.Y0) * ww;
        PaintedValues::Row* dst = nullptr;
        for (int64_t x = wt.win.X0; x < wt.win.X1; ++x) {
          const double v = row[x - wt.win.X0];
          if (!(v > 0)) continue;
          if (!dst) dst = &values.Take(y);
          const auto i = static_cast<size_t>(x);
          const double base = dst->touched[i] ? dst->value[i] : LinearValue(t, painted, y * w + x);
          dst->value[i] = detail::applyAmplitude(base, v, s);
          dst->touched[i] = 1;
        }
      }
    }
    first = last;
  }
  return values;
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
    for (int64_t y = 0; y < h; ++y) {
      const PaintedValues::Row* r = values.At(y);
      if (!r) continue;
      for (int64_t x = 0; x < w; ++x)
        if (r->touched[x]) out.Test.Data[static_cast<size_t>(y * w + x)] = ClampByte(r->value[x]);
    }
    return out;
  }

  // Every test pixel is rewritten from its unrounded value; painted pixels are redone from
  // their painted values afterwards within the same range.
  out.Test = GrayImage(w, h);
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
      const PaintedValues::Row* r = values.At(y);
      if (!r) continue;
      const int64_t x0 = std::max<int64_t>(0, b - y * w), x1 = std::min(w, e - y * w);
      for (int64_t x = x0; x < x1; ++x) {
        if (!r->touched[x]) continue;
        const double v = r->value[x];
        const int64_t i = y * w + x;
        px[i] = detail::RoundByte(v + g[i - b] * std::sqrt(std::max(v, 0.0) * shot + read2));
      }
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
