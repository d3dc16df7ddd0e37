// The zoomable, pannable image viewer of the main window and the overlay pages draw on.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "ui/backend.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::ui {

enum PointerKind : int {
  PointerPress = 0,
  PointerDrag = 1,
  PointerRelease = 2,
  PointerRightClick = 3,
};

// What a page receives: a pointer event in image pixels (fractional).
struct PointerEvent {
  PointerKind Kind = PointerPress;
  double X = 0, Y = 0;
  bool Ctrl = false;  // the Ctrl key was held
};

// One frame's pointer and keyboard state; buttons in the order left, right, middle.
struct viewerInput {
  ImVec2 mouse{0, 0};  // screen position
  ImVec2 delta{0, 0};  // movement since the last frame
  float wheel = 0;     // vertical notches
  bool hovered = false;
  bool doubleClicked = false;  // left button
  bool shift = false;
  bool ctrl = false;
  bool clicked[3] = {false, false, false};
  bool released[3] = {false, false, false};
  bool down[3] = {false, false, false};
};

class Viewer;

// The fill behind Overlay::Label's text.
inline constexpr ImU32 kLabelBacking = 0xa0000000;

// A drawing surface in image coordinates for one frame; made by Viewer::Draw, not kept.
// Colours are packed with red in the low byte and alpha in the high byte.
class Overlay {
 public:
  ImDrawList* DL = nullptr;
  const Viewer* v = nullptr;
  ImVec2 Min, Max;  // screen corners of the canvas

  ImVec2 ToScreen(double x, double y) const;
  // Screen pixels per image pixel.
  double Scale() const;
  // False only when the rectangle's screen image lies wholly outside the canvas.
  bool Visible(double x, double y, double w, double h) const;
  // Outline; a side under 3 screen px is drawn 3 px long, centred.
  void Rect(double x, double y, double w, double h, ImU32 col, float thickness) const;
  void FillRect(double x, double y, double w, double h, ImU32 col) const;
  // 6 px dashes every 10 px, anchored at the rectangle's corner; only the visible part.
  void DashedRect(double x, double y, double w, double h, ImU32 col, float thickness) const;
  void Line(double x0, double y0, double x1, double y1, ImU32 col, float thickness) const;
  // Screen radius r x zoom, at least 1.5 px.
  void Circle(double cx, double cy, double r, ImU32 col, float thickness) const;
  // Top left at the point's screen position plus (dx, dy) screen px.
  void Text(double x, double y, float dx, float dy, ImU32 col, std::string_view text) const;
  // Text on a translucent dark backing, readable over bright traces; placed as Text, or just
  // below avoid when it would cover that. The screen rectangle of the backing.
  ImRect Label(double x, double y, float dx, float dy, ImU32 col, std::string_view text,
               const ImRect* avoid = nullptr) const;
  // The rubber band between two corners.
  void DragBox(double x0, double y0, double x1, double y1, ImU32 col) const;
};

using OverlayFn = std::function<void(Overlay&)>;
// The result matters only for a press: true means the page's tool takes the gesture.
using PointerFn = std::function<bool(const PointerEvent&)>;

// One per application; UI thread only. Textures come from the window layer, which must outlive
// the viewer and may be absent (then nothing is uploaded, but sizes, zoom and events work).
class Viewer {
 public:
  static constexpr float kMinZoom = 0.005f;
  static constexpr float kMaxZoom = 64.0f;
  // Pictures of at least this many pixels reach the window layer in bands over several frames,
  // as horizontal strips of textures of about kStripBytes each: making a texture costs about
  // as much as filling it, so neither happens for the whole picture in one frame.
  static constexpr int64_t kBandPixels = int64_t(1) << 20;
  static constexpr size_t kStripBytes = size_t(4) << 20;

  // One texture of a shown picture: it draws image rows [Y0, Y1) and holds rows [T0, T0 + TH),
  // one more above and below where the picture goes on, so that filtering across the seam
  // reads the same neighbours as one texture would.
  struct Strip {
    TextureID Tex = nullptr;
    int Y0 = 0, Y1 = 0, T0 = 0, TH = 0;
  };

  // How much of a banded upload one frame does: bands until Ms milliseconds of upload have
  // passed (the first band always), and no more than MaxBands bands when that is positive.
  // A band holds BandBytes when that is positive, else what the measured speed fits in the
  // time left. A frame makes at most one strip's texture, before its first band.
  struct UploadBudget {
    double Ms = 4;
    int MaxBands = 0;
    size_t BandBytes = 0;
  };

  explicit Viewer(Backend* be = nullptr);
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // Takes the buffer over and gives it back to the RGBA pool. Uploads the first w*h*4 bytes
  // when the size is positive and the buffer holds them; a new size fits at the next Draw.
  // A large picture is uploaded in bands by Pump; until its last band the previous picture
  // stays on the canvas when it has the same size (else the canvas shows its background), and
  // a newer SetImage or a Clear drops the unfinished one.
  void SetImage(int w, int h, RGBABuffer&& rgba);
  // A plain vector would be copied whole on its way in ({} still means no pixels).
  template <class V>
    requires std::same_as<std::remove_cvref_t<V>, std::vector<uint8_t>>
  void SetImage(int w, int h, V&& rgba) = delete;
  void Clear();
  // Uploads the next bands of a pending picture within the budget; the frame loop calls it once
  // a frame. The picture is shown once its last band is in.
  void Pump();
  bool Uploading() const { return !pending_.strips.empty(); }
  void SetUploadBudget(UploadBudget b) { budget_ = b; }
  // Zoom clamped to kMinZoom..kMaxZoom, then CenterOn.
  void ZoomOn(double x, double y, float zoom);
  // Brings the image point to the canvas centre at the next Draw with a picture.
  void CenterOn(double x, double y);
  void Fit() { needFit_ = true; }
  bool HasImage() const { return !shown_.empty(); }
  std::pair<int, int> ImageSize() const { return {imgW_, imgH_}; }
  float Zoom() const { return zoom_; }
  ImVec2 Pan() const { return {panX_, panY_}; }
  struct MouseState {
    double X = 0, Y = 0;  // image pixels, fractional, not clamped
    bool Inside = false;  // hovered and over the picture
  };
  MouseState Mouse() const { return {mouseX_, mouseY_, mouseIn_}; }
  bool Hovered() const { return hovered_; }
  struct CanvasRect {
    ImVec2 Origin{0, 0}, Size{1, 1};
  };
  // The canvas of the last Draw.
  CanvasRect Canvas() const { return {origin_, size_}; }
  void SetDoubleClickFit(bool on) { noDoubleClickFit_ = !on; }
  bool DoubleClickFit() const { return !noDoubleClickFit_; }
  // The next Draw uses this input instead of the live one, once.
  void Inject(const viewerInput& in) { synth_ = in; }
  // One frame inside the current window; either operation may be empty.
  void Draw(const OverlayFn& overlay, const PointerFn& pointer);

  // The shown picture's first (for pictures below kBandPixels: only) texture, or none.
  TextureID Texture() const { return shown_.empty() ? nullptr : shown_.front().Tex; }
  const std::vector<Strip>& Strips() const { return shown_; }

 private:
  void fit();
  void zoomAt(ImVec2 p, double factor);
  static viewerInput imguiInput(bool hovered);
  void dropTexture();
  void dropPending();

  Backend* be_ = nullptr;
  std::vector<Strip> shown_;
  int imgW_ = 0, imgH_ = 0;
  float zoom_ = 1;
  float panX_ = 0, panY_ = 0;
  bool needFit_ = true;
  std::optional<std::pair<double, double>> centerReq_;
  ImVec2 origin_{0, 0};
  ImVec2 lastMouse_{0, 0};  // stands in for a mouse position that is not finite
  ImVec2 size_{1, 1};
  double mouseX_ = 0, mouseY_ = 0;
  bool hovered_ = false;
  bool mouseIn_ = false;
  bool toolDrag_ = false;
  bool panDrag_ = false;
  bool rightPressed_ = false;
  float rightMoved_ = 0;
  bool noDoubleClickFit_ = false;
  std::optional<viewerInput> synth_;
  // A picture on its way up: its strips (textures made so far), the strip being filled and
  // its rows already sent.
  struct pendingUpload {
    int w = 0, h = 0;
    std::vector<Strip> strips;
    size_t at = 0;
    int done = 0;
    RGBABuffer rgba;
  };
  pendingUpload pending_;
  UploadBudget budget_;
  double bytesPerMs_ = 256 * 1024;  // measured upload speed; a cautious guess until the first band

  friend class Overlay;
};

// Zoom 1, a pending fit and no picture.
std::unique_ptr<Viewer> NewViewer(Backend* be);

}  // namespace quev::ui
