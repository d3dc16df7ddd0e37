// Rendering, product variation and the warps against their nearest OpenCV equivalents.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>

#include "common/parallel.hpp"
#include "core/light.hpp"
#include "core/product.hpp"
#include "core/similarity.hpp"
#include "core/warp.hpp"
#include "pair.hpp"

namespace quev::bench {
namespace {

constexpr int64_t kW = 5860, kH = 4020;

cv::Mat AsMat(const core::GrayImage& img) {
  return cv::Mat(static_cast<int>(img.Height), static_cast<int>(img.Width), CV_8UC1,
                 const_cast<uint8_t*>(img.Data.data()));
}

void Megapixels(benchmark::State& st) {
  st.counters["MP/s"] = benchmark::Counter(static_cast<double>(kW * kH) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

std::shared_ptr<core::LightScene> Scene() {
  core::GrayImage img = TestImage(kW, kH);
  std::vector<uint8_t> mat(img.Data.size());
  for (int64_t y = 0; y < kH; ++y)
    for (int64_t x = 0; x < kW; ++x) mat[y * kW + x] = static_cast<uint8_t>(((x / 97) + (y / 53)) % 4);
  return std::make_shared<core::LightScene>(core::NewLightScene(img, std::move(mat)).value());
}

// The homography that takes an output pixel to its source, as UnwarpPoint does without a bend.
cv::Matx33d InverseHomography(const core::WarpParams& p, int64_t w, int64_t h) {
  double cx = (w - 1) * 0.5, cy = (h - 1) * 0.5;
  double kx = p.TiltX != 0 ? p.TiltX / cx : 0, ky = p.TiltY != 0 ? p.TiltY / cy : 0;
  double t = core::Radians(p.ThetaDeg), c = std::cos(t), s = std::sin(t);
  double det = 1 - p.ShearY * p.ShearX, inv = 1 / p.Scale;
  cv::Matx33d shift(1, 0, -cx - p.Tx, 0, 1, -cy - p.Ty, 0, 0, 1);
  cv::Matx33d tilt(1, 0, 0, 0, 1, 0, -kx, -ky, 1);
  cv::Matx33d rot(c * inv, s * inv, 0, -s * inv, c * inv, 0, 0, 0, 1);
  cv::Matx33d shear(1 / det, -p.ShearX / det, cx, -p.ShearY / det, 1 / det, cy, 0, 0, 1);
  return shear * rot * tilt * shift;
}

void WarpRows(const std::shared_ptr<core::GrayImage>& img) {
  core::WarpParams sim;
  sim.Tx = 14;
  sim.Ty = -10;
  sim.ThetaDeg = 0.3;
  sim.Scale = 1.02;
  AddPair("warp-similarity",
          [img, sim](benchmark::State& st) {
            for (auto _ : st) benchmark::DoNotOptimize(core::ApplyWarp(*img, sim, 0));
            Megapixels(st);
          },
          [img, sim](benchmark::State& st) {
            cv::setNumThreads(common::Workers());
            core::Similarity inv = core::InvertSimilarity(core::WarpToSimilarity(sim, kW, kH));
            double t = core::Radians(inv.ThetaDeg), c = std::cos(t) * inv.Scale, s = std::sin(t) * inv.Scale;
            // Maps an output pixel to its source: the inverse of the warp's similarity.
            cv::Matx23d m(c, -s, inv.Tx, s, c, inv.Ty);
            cv::Mat src = AsMat(*img);
            // A new output per call, as ApplyWarp returns a new image.
            for (auto _ : st) {
              cv::Mat dst;
              cv::warpAffine(src, dst, m, src.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, 0);
              benchmark::DoNotOptimize(dst.data);
            }
            Megapixels(st);
          });

  core::WarpParams tilt = sim;
  tilt.TiltX = 0.2;
  tilt.TiltY = -0.15;
  AddPair("warp-tilt",
          [img, tilt](benchmark::State& st) {
            for (auto _ : st) benchmark::DoNotOptimize(core::ApplyWarp(*img, tilt, 0));
            Megapixels(st);
          },
          [img, tilt](benchmark::State& st) {
            cv::setNumThreads(common::Workers());
            cv::Matx33d hm = InverseHomography(tilt, kW, kH);
            cv::Mat src = AsMat(*img);
            for (auto _ : st) {
              cv::Mat dst;
              cv::warpPerspective(src, dst, hm, src.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                                  cv::BORDER_CONSTANT, 0);
              benchmark::DoNotOptimize(dst.data);
            }
            Megapixels(st);
          });

  core::WarpParams bend = sim;
  bend.BendAmplitude = 12;
  bend.BendWavelength = 900;
  AddPair("warp-bend",
          [img, bend](benchmark::State& st) {
            for (auto _ : st) benchmark::DoNotOptimize(core::ApplyWarp(*img, bend, 0));
            Megapixels(st);
          },
          [img, bend](benchmark::State& st) {
            cv::setNumThreads(common::Workers());
            cv::Mat mx(static_cast<int>(kH), static_cast<int>(kW), CV_32FC1), my(mx.size(), CV_32FC1);
            for (int y = 0; y < mx.rows; ++y)
              for (int x = 0; x < mx.cols; ++x) {
                core::UnwarpResult r = core::UnwarpPoint(bend, kW, kH, x, y);
                mx.at<float>(y, x) = r.Valid ? static_cast<float>(r.X) : -1.f;
                my.at<float>(y, x) = r.Valid ? static_cast<float>(r.Y) : -1.f;
              }
            cv::Mat src = AsMat(*img);
            for (auto _ : st) {
              cv::Mat dst;
              cv::remap(src, dst, mx, my, cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
              benchmark::DoNotOptimize(dst.data);
            }
            Megapixels(st);
          });
}

Registrar reg([] {
  auto img = std::make_shared<core::GrayImage>(TestImage(kW, kH));
  WarpRows(img);

  auto scene = Scene();
  const core::LightSetting light = core::DefaultCaptureLight();
  // No OpenCV operation renders a scene; the nearest is one scaled conversion of the texture.
  AddPair("render",
          [scene, light](benchmark::State& st) {
            for (auto _ : st) benchmark::DoNotOptimize(core::RenderChannel(*scene, light, core::CameraGreen));
            Megapixels(st);
          },
          [scene](benchmark::State& st) {
            cv::setNumThreads(common::Workers());
            cv::Mat tex(static_cast<int>(kH), static_cast<int>(kW), CV_32FC1, scene->Texture.data()), dst;
            for (auto _ : st) {
              tex.convertTo(dst, CV_8U, 44.625, 0.5);
              benchmark::DoNotOptimize(dst.data);
            }
            Megapixels(st);
          });
  // Nor is there a seeded value-noise field; the nearest is filling the texture with noise.
  AddPair("product-variation",
          [scene](benchmark::State& st) {
            core::ProductOptions o = core::DefaultProductOptions();
            for (auto _ : st) {
              st.PauseTiming();
              core::LightScene sc = *scene;
              st.ResumeTiming();
              core::ApplyProductVariation(sc, o);
              benchmark::DoNotOptimize(sc.Texture.data());
            }
            Megapixels(st);
          },
          [scene](benchmark::State& st) {
            cv::setNumThreads(common::Workers());
            cv::Mat tex(static_cast<int>(kH), static_cast<int>(kW), CV_32FC1);
            for (auto _ : st) {
              cv::randn(tex, 1.0, 0.05);
              benchmark::DoNotOptimize(tex.data);
            }
            Megapixels(st);
          });
});

}  // namespace
}  // namespace quev::bench
