// Box matching, realignment and whole capture alignment against OpenCV.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>

#include "common/parallel.hpp"
#include "core/blur.hpp"
#include "core/capture_align.hpp"
#include "core/downsample.hpp"
#include "core/ncc.hpp"
#include "core/ncc_grid.hpp"
#include "core/realign.hpp"
#include "core/rng.hpp"
#include "core/warp.hpp"
#include "pair.hpp"

namespace quev::bench {
namespace {

cv::Mat AsMat(const core::GrayImage& img) {
  return cv::Mat(static_cast<int>(img.Height), static_cast<int>(img.Width), CV_8UC1,
                 const_cast<uint8_t*>(img.Data.data()));
}

// Blurred noise: texture at every scale the searches look at, without repeats.
core::GrayImage Texture(int64_t w, int64_t h) {
  core::GrayImage img(w, h);
  core::Rng rng(7);
  for (auto& v : img.Data) v = static_cast<uint8_t>(rng.Next() >> 24);
  img = core::GaussianBlur(img, 3);
  for (auto& v : img.Data) v = core::ClampByte((v - 128) * 6.0 + 128);
  return img;
}

// Inverse-map matrix of a similarity: output (x, y) samples the source at s(x, y).
cv::Mat InverseMap(const core::Similarity& s) {
  const double t = core::Radians(s.ThetaDeg), c = std::cos(t) * s.Scale, n = std::sin(t) * s.Scale;
  return (cv::Mat_<double>(2, 3) << c, -n, s.Tx, n, c, s.Ty);
}

struct Capture {
  core::GrayImage picture, capture, tpl;  // tpl: the picture at working size
  std::vector<core::AlignRoi> rois;       // full-resolution boxes
};

std::shared_ptr<Capture> MakeCapture() {
  auto c = std::make_shared<Capture>();
  c->picture = Texture(5860, 4020);
  c->capture = core::ApplyWarp(c->picture, core::DefaultCaptureWarp(), 0);
  c->tpl = *core::DownsampleArea(c->picture, 2);
  for (int64_t i = 0; i < 6; ++i) {
    const double x = 600 + static_cast<double>(i % 3) * 2000, y = 700 + static_cast<double>(i / 3) * 2200;
    c->rois.push_back({"P" + std::to_string(i + 1), x, y, 256, 256});
  }
  return c;
}

// The OpenCV side of a whole alignment: the same reductions, a coarse and a fine correlation per
// box, a least-squares similarity through the peaks and the full-resolution warp.
void OpenCvAlign(const Capture& c, int factor, int pyramid, int radius) {
  cv::Mat cap = AsMat(c.capture), tpl = AsMat(c.tpl);
  cv::Mat work, tplSmall, workSmall;
  cv::resize(cap, work, cv::Size(cap.cols / factor, cap.rows / factor), 0, 0, cv::INTER_AREA);
  cv::resize(tpl, tplSmall, cv::Size(tpl.cols / pyramid, tpl.rows / pyramid), 0, 0, cv::INTER_AREA);
  cv::resize(work, workSmall, cv::Size(work.cols / pyramid, work.rows / pyramid), 0, 0, cv::INTER_AREA);
  const int R = (radius + pyramid - 1) / pyramid;
  std::vector<cv::Point2d> src, dst;
  for (const auto& r : c.rois) {
    const int x = static_cast<int>(r.X) / factor, y = static_cast<int>(r.Y) / factor;
    const int w = static_cast<int>(r.W) / factor, h = static_cast<int>(r.H) / factor;
    const int sx = x / pyramid, sy = y / pyramid, sw = w / pyramid, sh = h / pyramid;
    cv::Rect area(sx - R, sy - R, sw + 2 * R, sh + 2 * R);
    area &= cv::Rect(0, 0, workSmall.cols, workSmall.rows);
    cv::Mat coarse, fine;
    cv::matchTemplate(workSmall(area), tplSmall(cv::Rect(sx, sy, sw, sh)), coarse, cv::TM_CCOEFF_NORMED);
    cv::Point best;
    cv::minMaxLoc(coarse, nullptr, nullptr, nullptr, &best);
    const int half = pyramid + 1;
    cv::Rect win((area.x + best.x) * pyramid - half, (area.y + best.y) * pyramid - half, w + 2 * half, h + 2 * half);
    win &= cv::Rect(0, 0, work.cols, work.rows);
    cv::matchTemplate(work(win), tpl(cv::Rect(x, y, w, h)), fine, cv::TM_CCOEFF_NORMED);
    cv::minMaxLoc(fine, nullptr, nullptr, nullptr, &best);
    src.emplace_back(x + w / 2.0, y + h / 2.0);
    dst.emplace_back(win.x + best.x + w / 2.0, win.y + best.y + h / 2.0);
  }
  // Least squares for (a, b, tx, ty) of x' = a x - b y + tx, y' = b x + a y + ty.
  cv::Mat A(static_cast<int>(2 * src.size()), 4, CV_64F), B(static_cast<int>(2 * src.size()), 1, CV_64F), p;
  for (size_t i = 0; i < src.size(); ++i) {
    const int k = static_cast<int>(2 * i);
    A.at<double>(k, 0) = src[i].x, A.at<double>(k, 1) = -src[i].y, A.at<double>(k, 2) = 1, A.at<double>(k, 3) = 0;
    A.at<double>(k + 1, 0) = src[i].y, A.at<double>(k + 1, 1) = src[i].x, A.at<double>(k + 1, 2) = 0,
                      A.at<double>(k + 1, 3) = 1;
    B.at<double>(k) = dst[i].x;
    B.at<double>(k + 1) = dst[i].y;
  }
  cv::solve(A, B, p, cv::DECOMP_SVD);
  const double a = p.at<double>(0), b = p.at<double>(1);
  cv::Mat M = (cv::Mat_<double>(2, 3) << a, -b, p.at<double>(2) * factor, b, a, p.at<double>(3) * factor);
  cv::Mat out;
  cv::warpAffine(cap, out, M, cap.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT);
  benchmark::DoNotOptimize(out.data);
}

Registrar reg([] {
  // One 128 x 128 box at pyramid 4 and radius 120: a 32 x 32 template over a 61 x 61 grid.
  {
    auto img = std::make_shared<core::GrayImage>(Texture(1024, 768));
    auto tplSmall = std::make_shared<core::GrayImage>(*core::DownsampleArea(*img, 4));
    auto warped = core::ApplyWarp(*img, core::DefaultCaptureWarp(), 0);
    auto inSmall = std::make_shared<core::GrayImage>(*core::DownsampleArea(warped, 4));
    const int64_t sx = 100, sy = 80, sw = 32, sh = 32, R = 30;
    AddPair("ncc-coarse",
            [=](benchmark::State& st) {
              std::vector<float> grid(static_cast<size_t>((2 * R + 1) * (2 * R + 1)));
              for (auto _ : st) {
                core::NccTemplate t(*tplSmall, sx, sy, sw, sh);
                core::ScoreGrid(*inSmall, t, sx - R, sy - R, 2 * R + 1, 2 * R + 1, 0.9, grid.data());
                benchmark::DoNotOptimize(std::max_element(grid.begin(), grid.end()));
              }
            },
            [=](benchmark::State& st) {
              cv::setNumThreads(1);
              cv::Mat crop = AsMat(*inSmall)(cv::Rect(sx - R, sy - R, 2 * R + sw, 2 * R + sh));
              cv::Mat patch = AsMat(*tplSmall)(cv::Rect(sx, sy, sw, sh)), res;
              cv::Point best;
              for (auto _ : st) {
                cv::matchTemplate(crop, patch, res, cv::TM_CCOEFF_NORMED);
                cv::minMaxLoc(res, nullptr, nullptr, nullptr, &best);
                benchmark::DoNotOptimize(best);
              }
            });
  }
  auto cap = MakeCapture();
  const core::Similarity fit{-13.2, 11.5, -0.3, 1.0005};
  AddPair("realign/5860x4020",
          [cap, fit](benchmark::State& st) {
            for (auto _ : st) benchmark::DoNotOptimize(core::RealignInput(cap->capture, {}, fit));
          },
          [cap, fit](benchmark::State& st) {
            cv::setNumThreads(common::Workers());
            cv::Mat src = AsMat(cap->capture), dst;
            const cv::Mat M = InverseMap(fit);
            for (auto _ : st) {
              cv::warpAffine(src, dst, M, src.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT);
              benchmark::DoNotOptimize(dst.data);
            }
          });
  AddPair("align-capture/5860x4020",
          [cap](benchmark::State& st) {
            for (auto _ : st) {
              auto r = core::AlignCapture(cap->tpl, cap->capture, cap->rois, 2, core::DefaultAlignConfig);
              if (!r || !r->Usable) st.SkipWithError("alignment failed");
              benchmark::DoNotOptimize(r);
            }
          },
          [cap](benchmark::State& st) {
            cv::setNumThreads(common::Workers());
            for (auto _ : st) OpenCvAlign(*cap, 2, 4, 120);
          });
});

}  // namespace
}  // namespace quev::bench
