// Scene edits and defect strokes painted into golden/test pairs, with one full-image noise pass.
#include "core/defect_pair.hpp"

#include <algorithm>
#include <cmath>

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

// The unrounded values one stroke left in its render window: only the pixels it touched.
// Later strokes read the latest earlier patch that touched a pixel, and when values are
// written out, patches are taken in stroke order so the last one wins.
struct Patch {
  detail::Window win;
  std::vector<double> value;
  std::vector<uint8_t> touched;

  bool Has(int64_t x, int64_t y) const {
    return x >= win.X0 && x < win.X1 && y >= win.Y0 && y < win.Y1 &&
           touched[static_cast<size_t>((y - win.Y0) * (win.X1 - win.X0) + (x - win.X0))] != 0;
  }
  double At(int64_t x, int64_t y) const {
    return value[static_cast<size_t>((y - win.Y0) * (win.X1 - win.X0) + (x - win.X0))];
  }
};

bool Overlap(const detail::Window& a, const detail::Window& b) {
  return a.X0 < b.X1 && b.X0 < a.X1 && a.Y0 < b.Y1 && b.Y0 < a.Y1;
}

std::vector<Patch> PaintStrokes(const LightScene& painted, const ChannelTransfer& t, int channel,
                                const std::vector<DefectStroke>& strokes) {
  const int64_t w = painted.Width, h = painted.Height;
  // First every stroke's weights in its own window: a weight depends on its stroke only, so
  // strokes are weighed in parallel. value holds w x r until the second step.
  std::vector<Patch> all(strokes.size());
  detail::RowBatches(static_cast<int64_t>(strokes.size()), 1, [&](int64_t s0, int64_t s1) {
    for (int64_t si = s0; si < s1; ++si) {
      const DefectStroke& s = strokes[static_cast<size_t>(si)];
      Patch& p = all[static_cast<size_t>(si)];
      const double r = s.ChannelFactor(channel);
      if (!(r > 0)) continue;
      p.win = detail::renderWindow(detail::strokeBounds(s), w, h);
      if (p.win.Empty()) continue;
      const auto area = static_cast<size_t>(p.win.Area());
      p.value.assign(area, 0.0);
      p.touched.assign(area, 0);
      const Point end = detail::strokeEnd(s);
      size_t k = 0;
      for (int64_t y = p.win.Y0; y < p.win.Y1; ++y) {
        for (int64_t x = p.win.X0; x < p.win.X1; ++x, ++k) {
          double wt = detail::strokeWeight(static_cast<double>(x), static_cast<double>(y), end, s);
          // A weight that is not a number counts as none.
          if (!(wt > 0) || !(wt * r > 0)) continue;
          p.value[k] = wt * r;
          p.touched[k] = 1;
        }
      }
    }
  });

  // Then, in stroke order, each touched pixel's value: the latest earlier patch that touched
  // it, else the unpainted render, with this stroke's amplitude applied.
  std::vector<Patch> patches;
  std::vector<const Patch*> earlier;
  for (size_t si = 0; si < strokes.size(); ++si) {
    Patch& p = all[si];
    if (p.win.Empty() || std::find(p.touched.begin(), p.touched.end(), 1) == p.touched.end()) continue;
    const DefectStroke& s = strokes[si];
    earlier.clear();
    for (auto it = patches.rbegin(); it != patches.rend(); ++it)
      if (Overlap(it->win, p.win)) earlier.push_back(&*it);
    size_t k = 0;
    for (int64_t y = p.win.Y0; y < p.win.Y1; ++y) {
      for (int64_t x = p.win.X0; x < p.win.X1; ++x, ++k) {
        if (!p.touched[k]) continue;
        double base = 0;
        bool found = false;
        for (const Patch* e : earlier) {
          if (e->Has(x, y)) {
            base = e->At(x, y);
            found = true;
            break;
          }
        }
        if (!found) base = LinearValue(t, painted, y * w + x);
        p.value[k] = detail::applyAmplitude(base, p.value[k], s);
      }
    }
    patches.push_back(std::move(p));
  }
  return patches;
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
  const std::vector<Patch> patches = PaintStrokes(painted, t, channel, strokes);
  const int64_t w = painted.Width, h = painted.Height;
  if (w == 0 || h == 0) {
    out.Test = GrayImage(w, h);
    return out;
  }

  if (!(readSigma > 0) && !(shotGain > 0)) {
    out.Test = RenderChannel(painted, light, channel);
    for (const Patch& p : patches) {
      size_t k = 0;
      for (int64_t y = p.win.Y0; y < p.win.Y1; ++y)
        for (int64_t x = p.win.X0; x < p.win.X1; ++x, ++k)
          if (p.touched[k]) out.Test.Data[static_cast<size_t>(y * w + x)] = ClampByte(p.value[k]);
    }
    return out;
  }

  // Every test pixel is rewritten from its unrounded value; painted pixels are redone from
  // their patches afterwards within the same range, in stroke order.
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
    for (const Patch& p : patches) {
      const int64_t y0 = std::max(p.win.Y0, rowFirst), y1 = std::min(p.win.Y1, rowLast + 1);
      const int64_t pw = p.win.X1 - p.win.X0;
      for (int64_t y = y0; y < y1; ++y) {
        const int64_t x0 = std::max(p.win.X0, b - y * w), x1 = std::min(p.win.X1, e - y * w);
        for (int64_t x = x0; x < x1; ++x) {
          const auto k = static_cast<size_t>((y - p.win.Y0) * pw + (x - p.win.X0));
          if (!p.touched[k]) continue;
          const double v = p.value[k];
          const int64_t i = y * w + x;
          px[i] = detail::RoundByte(v + g[i - b] * std::sqrt(std::max(v, 0.0) * shot + read2));
        }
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
