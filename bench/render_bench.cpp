// Rendering, product variation and the warps against their nearest OpenCV equivalents.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/resource.h>

#include <cmath>
#include <memory>

#include "common/parallel.hpp"
#include "core/defect_pair.hpp"
#include "core/light.hpp"
#include "core/noise.hpp"
#include "core/random_defects.hpp"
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

  // A defect pair with 200 strokes, with and without its noise pass; the OpenCV side of these
  // rows is the nearest single-pass equivalent: Gaussian noise drawn and added to an image.
  core::RandomDefectOptions ro;
  ro.Count = 200;
  ro.Seed = 5;
  ro.Width = kW;
  ro.Height = kH;
  ro.Kind = core::RandomMixedKind;
  ro.Shape = core::RandomMixedShape;
  ro.RadiusMin = 3;
  ro.RadiusMax = 40;
  ro.ValueMin = 20;
  ro.ValueMax = 60;
  ro.Softness = 0.4;
  ro.Grain = 0.2;
  ro.LineMax = 300;
  auto strokes = std::make_shared<std::vector<core::DefectStroke>>(core::GenerateRandomDefects(ro));
  auto noiseSide = [img](benchmark::State& st) {
    cv::setNumThreads(common::Workers());
    cv::Mat src = AsMat(*img);
    for (auto _ : st) {
      cv::Mat noise(src.size(), CV_32FC1), sum, dst;
      cv::randn(noise, 0.0, 2.0);
      src.convertTo(sum, CV_32F);
      sum += noise;
      sum.convertTo(dst, CV_8U);
      benchmark::DoNotOptimize(dst.data);
    }
    Megapixels(st);
  };
  for (bool noisy : {true, false}) {
    AddPair(noisy ? "defect-pair" : "defect-pair-quiet",
            [scene, light, strokes, noisy](benchmark::State& st) {
              for (auto _ : st) {
                benchmark::DoNotOptimize(core::RenderDefectPair(*scene, light, core::CameraGreen, {}, *strokes,
                                                                noisy ? 2.0 : 0.0, noisy ? 0.3 : 0.0, 11));
              }
              Megapixels(st);
            },
            noiseSide);
  }
  // 100 polygons each covering a whole 2048x1536 picture: the painted values must take memory by
  // the pixels touched, not by the sum of the strokes' windows. peak-MB is the process's peak
  // resident size when the row ends (run the row alone to read it). The OpenCV side does the
  // same painting with its own operations.
  constexpr int64_t oW = 2048, oH = 1536;
  auto overlapScene = std::make_shared<core::LightScene>(core::NewLightScene(TestImage(oW, oH),
                                                         std::vector<uint8_t>(oW * oH, core::kMaterialSR)).value());
  auto overlap = std::make_shared<std::vector<core::DefectStroke>>();
  for (int k = 0; k < 100; ++k) {
    core::DefectStroke p;
    p.Shape = core::ShapePolygon;
    p.DeltaGv = k % 2 ? -3 : 4;
    p.Softness = 0.2;
    p.Points = {{-1.0 - k, -1}, {oW + 1.0, -1.0 - k}, {oW + 1.0 + k, oH + 1.0}, {-1, oH + 1.0 + k}};
    overlap->push_back(p);
  }
  AddPair("defect-pair-overlap",
          [overlapScene, light, overlap](benchmark::State& st) {
            for (auto _ : st)
              benchmark::DoNotOptimize(core::RenderDefectPair(*overlapScene, light, core::CameraGreen, {}, *overlap, 2.0, 0.3, 11));
            rusage u{};
            getrusage(RUSAGE_SELF, &u);
            st.counters["peak-MB"] = static_cast<double>(u.ru_maxrss) / 1024;
          },
          [overlapScene](benchmark::State& st) {
            // The same strokes drawn the OpenCV way: each polygon filled into a mask with a
            // margin that holds its outline, its distance to the outline from
            // cv::distanceTransform, that distance over the soft edge's width capped at 1 as the
            // weight, the weights times the step added up, then the picture and its noise. The
            // polygons are spread over the workers, each adding into its own sum.
            const int workers = common::Workers();
            cv::setNumThreads(workers);
            constexpr int kMargin = 128;
            const int w = static_cast<int>(oW), h = static_cast<int>(oH);
            cv::Mat tex(h, w, CV_32FC1, overlapScene->Texture.data());
            for (auto _ : st) {
              std::vector<cv::Mat> sums(static_cast<size_t>(workers));
              cv::parallel_for_(cv::Range(0, workers), [&](const cv::Range& r) {
                for (int part = r.start; part < r.end; ++part) {
                  cv::Mat& sum = sums[static_cast<size_t>(part)];
                  sum = cv::Mat::zeros(h, w, CV_32FC1);
                  cv::Mat mask(h + 2 * kMargin, w + 2 * kMargin, CV_8UC1), dist, weight;
                  for (int k = part; k < 100; k += workers) {
                    const std::vector<cv::Point> pts = {{-1 - k, -1}, {w + 1, -1 - k}, {w + 1 + k, h + 1}, {-1, h + 1 + k}};
                    std::vector<cv::Point> shifted;
                    for (const cv::Point& p : pts) shifted.push_back(p + cv::Point(kMargin, kMargin));
                    mask.setTo(0);
                    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{shifted}, cv::Scalar(255));
                    cv::distanceTransform(mask, dist, cv::DIST_L2, cv::DIST_MASK_PRECISE);
                    const double ramp = std::max(0.5, 0.5 * (std::min(w, h) + 2 + 2 * k)) * 0.2;
                    cv::min(dist(cv::Rect(kMargin, kMargin, w, h)) * (1 / ramp), 1.0, weight);
                    cv::scaleAdd(weight, k % 2 ? -3 : 4, sum, sum);
                  }
                }
              });
              cv::Mat picture = tex * 44.625, noise(h, w, CV_32FC1), golden, test;
              picture.convertTo(golden, CV_8U);
              for (const cv::Mat& sum : sums) picture += sum;
              cv::randn(noise, 0.0, 2.0);
              picture += noise;
              picture.convertTo(test, CV_8U);
              benchmark::DoNotOptimize(test.data);
              benchmark::DoNotOptimize(golden.data);
            }
          });
  AddPair("sensor-noise",
          [img](benchmark::State& st) {
            core::SensorNoise n{2.0, 0.3, 11};
            for (auto _ : st) benchmark::DoNotOptimize(core::AddSensorNoise(*img, n));
            Megapixels(st);
          },
          noiseSide);
});

}  // namespace
}  // namespace quev::bench
