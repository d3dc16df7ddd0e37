// Normalised cross-correlation of windows, with the partial-overlap rule near image borders.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/gray.hpp"

namespace quev::core {

// NCC over the common length of a and b; 0 when either side has no variance or is empty.
double Ncc(const std::vector<float>& a, const std::vector<float>& b);

// Population standard deviation of the grey values in the real rectangle clipped to the image.
double patchStd(const GrayImage& img, double x, double y, double w, double h);

// The w x h window at (x, y), row-major; nothing when it is not wholly inside the image.
std::optional<std::vector<float>> extractPatch(const GrayImage& img, int64_t x, int64_t y, int64_t w,
                                               int64_t h);

struct WindowOverlap {
  int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // clipped window, ends exclusive
  double Share = 0;                        // clipped area / window area
};
WindowOverlap windowOverlap(const GrayImage& img, int64_t x, int64_t y, int64_t w, int64_t h);

// Score of the tw x th template list with its top-left at (x, y); kNoScore when the window is
// not wholly inside and too little of it (by minOverlap, when 0 < minOverlap < 1) overlaps.
double nccAt(const GrayImage& img, const std::vector<float>& tpl, int64_t tw, int64_t th, int64_t x,
             int64_t y, double minOverlap);

// A template window cut from an image for repeated scoring, with sums for clipped windows.
class NccTemplate {
 public:
  // The window must lie wholly inside img.
  NccTemplate(const GrayImage& img, int64_t x, int64_t y, int64_t w, int64_t h);

  int64_t Width() const { return w_; }
  int64_t Height() const { return h_; }
  const uint8_t* Row(int64_t y) const { return pix_.data() + y * w_; }
  // Sum and sum of squares over columns c0..c1-1 and rows r0..r1-1 of the window.
  void Sums(int64_t c0, int64_t r0, int64_t c1, int64_t r1, int64_t& s, int64_t& ss) const;

 private:
  int64_t w_ = 0, h_ = 0;
  std::vector<uint8_t> pix_;
  std::vector<int64_t> sum_, sq_;  // (w+1) x (h+1) summed-area tables
};

}  // namespace quev::core
