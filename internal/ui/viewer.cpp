// Image viewer: canvas, input, zoom and pan, gestures and painting.
#include "ui/viewer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ui/rgba_pool.hpp"
#include "ui/theme.hpp"

namespace quev::ui {
namespace {

bool Finite(ImVec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A right press that travels less than this (screen px, summed per axis) is also a click.
constexpr float kRightClickSlop = 4;

}  // namespace

Viewer::Viewer(Backend* be) : be_(be) {}

Viewer::~Viewer() {
  dropPending();
  dropTexture();
}

std::unique_ptr<Viewer> NewViewer(Backend* be) { return std::make_unique<Viewer>(be); }

void Viewer::dropTexture() {
  if (be_ != nullptr)
    for (const Strip& st : shown_)
      if (st.Tex != nullptr) be_->DeleteTexture(st.Tex);
  shown_.clear();
}

void Viewer::dropPending() {
  if (be_ != nullptr)
    for (const Strip& st : pending_.strips)
      if (st.Tex != nullptr) be_->DeleteTexture(st.Tex);
  PutRGBA(std::move(pending_.rgba));
  pending_ = pendingUpload{};
}

namespace {

// Strips of about kStripBytes, each holding one row of its neighbours beyond its own rows.
std::vector<Viewer::Strip> PlanStrips(int w, int h) {
  const int rows = int(std::clamp<size_t>(Viewer::kStripBytes / (size_t(w) * 4), 16, size_t(h)));
  std::vector<Viewer::Strip> out;
  for (int y = 0; y < h; y += rows) {
    Viewer::Strip s;
    s.Y0 = y;
    s.Y1 = std::min(y + rows, h);
    s.T0 = std::max(s.Y0 - 1, 0);
    s.TH = std::min(s.Y1 + 1, h) - s.T0;
    out.push_back(s);
  }
  return out;
}

}  // namespace

void Viewer::SetImage(int w, int h, RGBABuffer&& rgba) {
  dropPending();  // replaced before its last band: the newer picture starts over
  const bool sameSize = w == imgW_ && h == imgH_;
  if (!sameSize) needFit_ = true;
  imgW_ = w;
  imgH_ = h;
  const bool fits = w > 0 && h > 0 && rgba.size() >= uint64_t(w) * uint64_t(h) * 4;  // no overflow for int sizes
  if (!fits || be_ == nullptr || int64_t(w) * h < kBandPixels) {
    dropTexture();
    if (fits && be_ != nullptr)
      if (TextureID t = be_->CreateTexture(rgba.data(), w, h)) shown_.push_back(Strip{t, 0, h, 0, h});
    PutRGBA(std::move(rgba));
    return;
  }
  if (!sameSize) dropTexture();  // an old picture of another size does not stand in
  pending_ = pendingUpload{w, h, PlanStrips(w, h), 0, 0, std::move(rgba)};
}

void Viewer::Pump() {
  if (pending_.strips.empty() || be_ == nullptr) return;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const size_t stride = size_t(pending_.w) * 4;
  // The driver refused: no half picture stays, the canvas shows its background.
  auto fail = [this] {
    dropPending();
    dropTexture();
  };
  int bands = 0;
  while (pending_.at < pending_.strips.size()) {
    const double spent = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double left = budget_.Ms - spent;
    if (bands > 0 && (left <= 0 || (budget_.MaxBands > 0 && bands >= budget_.MaxBands))) break;
    Strip& st = pending_.strips[pending_.at];
    if (st.Tex == nullptr) {
      // Making a strip's texture costs about as much as filling it, and more under load than
      // any measure of the bands foretells: it is only ever a frame's first step.
      if (bands > 0) break;
      st.Tex = be_->CreateEmptyTexture(pending_.w, st.TH);
      if (st.Tex == nullptr) return fail();  // over the driver's limit, or no memory
    }
    // As many rows as the measured speed fits in what is left of the budget.
    double fit = std::max(budget_.Ms - std::chrono::duration<double, std::milli>(Clock::now() - start).count(), 0.0) *
                 bytesPerMs_ / double(stride);
    if (budget_.BandBytes > 0) fit = double(budget_.BandBytes / stride);
    const int rows = int(std::clamp(fit, 1.0, double(st.TH - pending_.done)));
    const auto t0 = Clock::now();
    const uint8_t* src = pending_.rgba.data() + size_t(st.T0 + pending_.done) * stride;
    if (!be_->UploadRows(st.Tex, pending_.done, rows, src)) return fail();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (ms > 0.05) bytesPerMs_ = double(rows) * double(stride) / ms;
    pending_.done += rows;
    if (pending_.done == st.TH) {
      ++pending_.at;
      pending_.done = 0;
    }
    ++bands;
  }
  if (pending_.at < pending_.strips.size()) return;
  dropTexture();
  shown_ = std::move(pending_.strips);
  pending_.strips.clear();
  dropPending();
}

void Viewer::Clear() {
  dropPending();
  dropTexture();
  imgW_ = imgH_ = 0;
  needFit_ = true;
}

void Viewer::ZoomOn(double x, double y, float zoom) {
  if (!std::isnan(zoom)) zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  needFit_ = false;
  CenterOn(x, y);
}

void Viewer::CenterOn(double x, double y) {
  if (std::isfinite(x) && std::isfinite(y)) centerReq_ = {x, y};
}

void Viewer::fit() {
  if (imgW_ <= 0 || imgH_ <= 0 || size_.x <= 0 || size_.y <= 0) return;
  const double z = 0.98 * std::min(double(size_.x) / imgW_, double(size_.y) / imgH_);
  zoom_ = float(z);
  panX_ = float((size_.x - imgW_ * double(zoom_)) * 0.5);
  panY_ = float((size_.y - imgH_ * double(zoom_)) * 0.5);
  needFit_ = false;
}

void Viewer::zoomAt(ImVec2 p, double factor) {
  const double next = std::clamp(double(zoom_) * factor, double(kMinZoom), double(kMaxZoom));
  if (std::isnan(next)) return;
  const double px = double(p.x) - origin_.x, py = double(p.y) - origin_.y;
  panX_ = float(px - (px - panX_) / zoom_ * next);
  panY_ = float(py - (py - panY_) / zoom_ * next);
  zoom_ = float(next);
}

viewerInput Viewer::imguiInput(bool hovered) {
  const ImGuiIO& io = ImGui::GetIO();
  viewerInput in;
  in.mouse = io.MousePos;
  in.delta = io.MouseDelta;
  in.wheel = io.MouseWheel;
  in.hovered = hovered;
  in.doubleClicked = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  in.shift = io.KeyShift;
  in.ctrl = io.KeyCtrl;
  for (int b = 0; b < 3; ++b) {
    in.clicked[b] = ImGui::IsMouseClicked(b, false);
    in.released[b] = ImGui::IsMouseReleased(b);
    in.down[b] = ImGui::IsMouseDown(b);
  }
  return in;
}

void Viewer::Draw(const OverlayFn& overlay, const PointerFn& pointer) {
  // 1. Canvas.
  origin_ = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  size_ = ImVec2(std::max(avail.x, 1.0f), std::max(avail.y, 1.0f));
  ImGui::InvisibleButton("##viewer-canvas", size_,
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                             ImGuiButtonFlags_MouseButtonMiddle);
  const bool itemHovered = ImGui::IsItemHovered();

  // 2. Input; values that are not finite are ignored for this frame.
  viewerInput in = synth_ ? *synth_ : imguiInput(itemHovered);
  synth_.reset();
  if (!Finite(in.mouse) || !ImGui::IsMousePosValid(&in.mouse)) in.mouse = lastMouse_;
  if (!Finite(in.delta)) in.delta = ImVec2(0, 0);
  if (!std::isfinite(in.wheel)) in.wheel = 0;
  lastMouse_ = in.mouse;
  hovered_ = in.hovered;

  // 3, 4. Pending fit and centre.
  if (needFit_) fit();
  if (centerReq_ && imgW_ > 0) {
    panX_ = size_.x * 0.5f - float(centerReq_->first) * zoom_;
    panY_ = size_.y * 0.5f - float(centerReq_->second) * zoom_;
    centerReq_.reset();
  }

  // 5. Wheel.
  if (hovered_ && in.wheel != 0 && imgW_ > 0) zoomAt(in.mouse, std::pow(1.2, double(in.wheel)));

  // 6. Image position.
  const float mx = (in.mouse.x - origin_.x - panX_) / zoom_;
  const float my = (in.mouse.y - origin_.y - panY_) / zoom_;
  mouseX_ = mx;
  mouseY_ = my;
  mouseIn_ = hovered_ && mouseX_ >= 0 && mouseX_ < imgW_ && mouseY_ >= 0 && mouseY_ < imgH_;

  // 7. Double click fits at the next frame.
  if (hovered_ && in.doubleClicked && !toolDrag_ && !in.shift && !noDoubleClickFit_) needFit_ = true;

  // 8. Left press.
  if (hovered_ && in.clicked[0]) {
    if (in.shift) {
      if (imgW_ > 0) zoomAt(in.mouse, 1.5);
    } else if (pointer && imgW_ > 0) {
      if (pointer(PointerEvent{PointerPress, mouseX_, mouseY_, in.ctrl}))
        toolDrag_ = true;
      else
        panDrag_ = true;
    } else {
      panDrag_ = true;
    }
  }
  // 9. Middle press.
  if (hovered_ && in.clicked[2]) panDrag_ = true;
  // 10. Right press.
  if (hovered_ && in.clicked[1]) {
    if (in.shift) {
      if (imgW_ > 0) zoomAt(in.mouse, 2.0 / 3.0);
    } else {
      panDrag_ = true;
      rightPressed_ = true;
      rightMoved_ = 0;
    }
  }
  // 11.
  if (rightPressed_) rightMoved_ += std::fabs(in.delta.x) + std::fabs(in.delta.y);

  // 12. Gesture.
  if (toolDrag_) {
    if ((in.delta.x != 0 || in.delta.y != 0) && pointer) pointer(PointerEvent{PointerDrag, mouseX_, mouseY_, in.ctrl});
    if (in.released[0]) {
      if (pointer) pointer(PointerEvent{PointerRelease, mouseX_, mouseY_, in.ctrl});
      toolDrag_ = false;
    }
  } else if (panDrag_) {
    panX_ += in.delta.x;
    panY_ += in.delta.y;
    if (!in.down[0] && !in.down[1] && !in.down[2]) panDrag_ = false;
  }

  // 13. Right click.
  if (rightPressed_ && in.released[1]) {
    if (rightMoved_ < kRightClickSlop && pointer && imgW_ > 0)
      pointer(PointerEvent{PointerRightClick, mouseX_, mouseY_, in.ctrl});
    rightPressed_ = false;
  }

  // 14. Painting.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 max(origin_.x + size_.x, origin_.y + size_.y);
  dl->PushClipRect(origin_, max, false);
  const ImVec2 p0(origin_.x + panX_, origin_.y + panY_);
  const float x1 = p0.x + imgW_ * zoom_;
  if (shown_.empty()) {
    dl->AddRectFilled(origin_, max, themePalette.viewerBg);
  } else {
    // Pictures are opaque: the background goes only where the picture leaves the canvas bare.
    const ImVec2 a(std::clamp(p0.x, origin_.x, max.x), std::clamp(p0.y, origin_.y, max.y));
    const ImVec2 b(std::clamp(x1, origin_.x, max.x), std::clamp(p0.y + imgH_ * zoom_, origin_.y, max.y));
    auto fill = [dl](ImVec2 lo, ImVec2 hi) {
      if (lo.x < hi.x && lo.y < hi.y) dl->AddRectFilled(lo, hi, themePalette.viewerBg);
    };
    fill(origin_, ImVec2(max.x, a.y));
    fill(ImVec2(origin_.x, b.y), max);
    fill(ImVec2(origin_.x, a.y), ImVec2(a.x, b.y));
    fill(ImVec2(b.x, a.y), ImVec2(max.x, b.y));
  }
  if (!shown_.empty()) {
    // Each strip draws its own rows only; those wholly outside the canvas are left out.
    for (const Strip& st : shown_) {
      const float y0 = p0.y + st.Y0 * zoom_, y1 = p0.y + st.Y1 * zoom_;
      if (y1 < origin_.y || y0 > max.y) continue;
      const float v0 = float(st.Y0 - st.T0) / float(st.TH), v1 = float(st.Y1 - st.T0) / float(st.TH);
      dl->AddImage(st.Tex, ImVec2(p0.x, y0), ImVec2(x1, y1), ImVec2(0, v0), ImVec2(1, v1));
    }
  }
  if (overlay && imgW_ > 0) {
    Overlay o{dl, this, origin_, max};
    overlay(o);
  }
  dl->PopClipRect();
  dl->AddRect(origin_, max, themePalette.viewerBorder, 0, 0, 1);
}

}  // namespace quev::ui
