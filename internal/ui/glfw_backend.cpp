// GLFW window, GL context (3.2 where the driver has it, else 3.0), GUI backends, textures and
// the paced frame loop.
#include "ui/glfw_backend.hpp"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include <GL/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

// From GLFW's native-access interface; its header would also want the RandR headers.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

#include "imgui.h"
#include "backends/imgui_impl_glfw.h"
#include "backends/imgui_impl_opengl3.h"
#include "common/utf8.hpp"
#include "ui/draw_signature.hpp"
#include "ui/flip_rows.hpp"
#include "ui/fonts.hpp"

namespace quev::ui {
namespace {

bool gLayerExists = false;

std::string GlfwReason() {
  const char* desc = nullptr;
  glfwGetError(&desc);
  return desc != nullptr ? std::string(desc) : std::string("unknown cause");
}

// The GL driver frees memory in its unload path that the leak checker still counts; keeping
// every loaded driver module until the process ends keeps that check clean.
void PinGLDrivers() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (name.find("/dri/") != std::string_view::npos && name.ends_with("_dri.so")) {
          static_cast<std::vector<std::string>*>(out)->emplace_back(name);
        }
        return 0;
      },
      &drivers);
  for (const auto& d : drivers) dlopen(d.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

int64_t NowNS() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The pointer away, no button, wheel, key or typed character.
void ClearInput(ImGuiIO& io) {
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
  io.MouseWheel = io.MouseWheelH = 0;
  std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
  io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
  io.ClearInputCharacters();
}

}  // namespace

common::Result<std::unique_ptr<GlfwBackend>> GlfwBackend::Create(const WindowSpec& spec) {
  if (gLayerExists) return common::Fail(common::Error("window: a window layer exists already"));
  if (spec.W <= 0 || spec.H <= 0) return common::Fail(common::Errorf("window: bad size {}x{}", spec.W, spec.H));
  if (glfwInit() != GLFW_TRUE) return common::Fail(common::Error(ErrWindowSystem));
  std::unique_ptr<GlfwBackend> b(new GlfwBackend());
  gLayerExists = true;  // from here the destructor undoes what was made

  // 3.2 lets the renderer draw lists of any length in one go; 3.0 is what it needs at least.
  for (int minor : {2, 0}) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, minor);
    glfwWindowHint(GLFW_DECORATED, spec.Decorated ? GLFW_TRUE : GLFW_FALSE);
    b->win_ = glfwCreateWindow(spec.W, spec.H, spec.Title.c_str(), nullptr, nullptr);
    if (b->win_ != nullptr) break;
  }
  PinGLDrivers();  // also when the context failed: the driver was loaded for the attempt
  if (b->win_ == nullptr) {
    return common::Fail(common::Errorf("window: cannot create a window with an OpenGL 3.0 context: {}", GlfwReason()));
  }
  b->title_ = spec.Title;
  b->ignoreInput_ = spec.IgnoreInput;
  glfwMakeContextCurrent(b->win_);
  glfwSwapInterval(1);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &b->maxTexture_);

  IMGUI_CHECKVERSION();
  b->ctx_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  b->glfwBackend_ = ImGui_ImplGlfw_InitForOpenGL(b->win_, true);
  if (!b->glfwBackend_) return common::Fail(common::Error("window: the GUI's GLFW backend did not start"));
  // Keys, buttons and characters go through the layer's queue; the library reads key state once
  // a frame and would miss a quick tap.
  glfwSetWindowUserPointer(b->win_, b.get());
  glfwSetKeyCallback(b->win_, onKey);
  glfwSetMouseButtonCallback(b->win_, onButton);
  glfwSetCharCallback(b->win_, onChar);
  glfwSetWindowRefreshCallback(b->win_, onRefresh);
  b->glBackend_ = ImGui_ImplOpenGL3_Init("#version 130");
  if (!b->glBackend_) return common::Fail(common::Error("window: the GUI's OpenGL backend did not start"));
  // Vertex offsets need 3.2; without them the GUI library splits long draw lists itself.
  GLint major = 0, minorVersion = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minorVersion);
  b->glVersion_ = major * 10 + minorVersion;
  if (b->glVersion_ < 32) io.BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
  if (spec.ForceUnpackBuffer || !SoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER))))
    b->unpack_.Start();  // without the calls, bands go straight from client memory
  return b;
}

GlfwBackend::~GlfwBackend() {
  if (win_ != nullptr) {
    glfwMakeContextCurrent(win_);
    for (const auto& [t, info] : live_) glDeleteTextures(1, &t);
    live_.clear();
    unpack_.Stop();
  }
  if (glBackend_) ImGui_ImplOpenGL3_Shutdown();
  if (glfwBackend_) ImGui_ImplGlfw_Shutdown();
  if (ctx_ != nullptr) {
    forgetFonts(ImGui::GetIO().Fonts);
    ImGui::DestroyContext(ctx_);
  }
  if (win_ != nullptr) glfwDestroyWindow(win_);
  glfwTerminate();
  gLayerExists = false;
}

TextureID GlfwBackend::CreateTexture(const uint8_t* rgba, int w, int h) {
  if (rgba == nullptr) return nullptr;
  return newTexture(w, h, rgba, false);
}

TextureID GlfwBackend::CreateEmptyTexture(int w, int h) { return newTexture(w, h, nullptr, true); }

// A texture with its storage; rgba fills it, or nullptr leaves it for bands.
TextureID GlfwBackend::newTexture(int w, int h, const uint8_t* rgba, bool banded) {
  if (w <= 0 || h <= 0 || w > maxTexture_ || h > maxTexture_) return nullptr;
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  bool failed = glGetError() != GL_NO_ERROR;
  glBindTexture(GL_TEXTURE_2D, GLuint(previous));
  if (t == 0) return nullptr;
  if (failed) {
    glDeleteTextures(1, &t);
    return nullptr;
  }
  live_[t] = texture{w, h, banded};
  ++screenChanges_;
  return reinterpret_cast<TextureID>(static_cast<uintptr_t>(t));
}

bool GlfwBackend::UploadRows(TextureID tex, int y, int rows, const uint8_t* rgba) {
  auto t = static_cast<GLuint>(reinterpret_cast<uintptr_t>(tex));
  auto it = live_.find(t);
  if (it == live_.end() || !it->second.banded || rgba == nullptr) return false;
  const texture& info = it->second;
  if (y < 0 || rows <= 0 || rows > info.h - y) return false;
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  bool ok = false;
  if (unpack_.Started()) {
    ok = unpack_.SubImage(y, info.w, rows, rgba);
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, info.w, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    ok = glGetError() == GL_NO_ERROR;
  }
  glBindTexture(GL_TEXTURE_2D, GLuint(previous));
  ++screenChanges_;
  return ok;
}

void GlfwBackend::DeleteTexture(TextureID tex) {
  auto t = static_cast<GLuint>(reinterpret_cast<uintptr_t>(tex));
  if (t == 0 || live_.erase(t) == 0) return;  // only what this layer made
  glDeleteTextures(1, &t);
  ++screenChanges_;  // a later texture may get its name
}

void GlfwBackend::SetClearColor(float r, float g, float b) {
  clear_[0] = r;
  clear_[1] = g;
  clear_[2] = b;
  ++screenChanges_;
}

void GlfwBackend::RequestClose() { glfwSetWindowShouldClose(win_, GLFW_TRUE); }
bool GlfwBackend::CloseRequested() const { return glfwWindowShouldClose(win_) == GLFW_TRUE; }

void GlfwBackend::SetTitle(const std::string& title) {
  title_ = title;
  glfwSetWindowTitle(win_, title.c_str());
}

void GlfwBackend::SetSizeLimits(int minW, int minH) {
  glfwSetWindowSizeLimits(win_, minW > 0 ? minW : GLFW_DONT_CARE, minH > 0 ? minH : GLFW_DONT_CARE, GLFW_DONT_CARE,
                          GLFW_DONT_CARE);
}

void GlfwBackend::SetSwapInterval(int interval) {
  swapInterval_ = interval;
  glfwSwapInterval(interval);
}

void GlfwBackend::SetDecorated(bool decorated) {
  glfwSetWindowAttrib(win_, GLFW_DECORATED, decorated ? GLFW_TRUE : GLFW_FALSE);
}

WindowRect GlfwBackend::Window() const {
  WindowRect r;
  glfwGetWindowPos(win_, &r.X, &r.Y);
  glfwGetWindowSize(win_, &r.W, &r.H);
  return r;
}

void GlfwBackend::SetPos(int x, int y) { glfwSetWindowPos(win_, x, y); }
void GlfwBackend::SetSize(int w, int h) { glfwSetWindowSize(win_, w, h); }
void GlfwBackend::Iconify() { glfwIconifyWindow(win_); }

void GlfwBackend::Hide() {
  glfwHideWindow(win_);
  glfwPollEvents();  // sends the unmap now: the next frame may never come
}

std::expected<WindowRect, common::Error> GlfwBackend::WorkArea() const {
  GLFWmonitor* m = glfwGetPrimaryMonitor();
  if (m == nullptr) return common::Fail(common::Error("window: no monitor"));
  WindowRect r;
  glfwGetMonitorWorkarea(m, &r.X, &r.Y, &r.W, &r.H);
  if (r.W <= 0 || r.H <= 0) return common::Fail(common::Error("window: the work area is not known"));
  return r;
}

uint64_t GlfwBackend::NativeWindow() const { return static_cast<uint64_t>(glfwGetX11Window(win_)); }

std::expected<RGBFrame, common::Error> GlfwBackend::ReadBackBuffer() {
  RGBFrame f;
  glfwGetFramebufferSize(win_, &f.W, &f.H);
  if (f.W <= 0 || f.H <= 0) return f;  // minimised: nothing to read, the caller sees the size
  const size_t row = size_t(f.W) * 3;
  f.Pix.resize(row * size_t(f.H));
  while (glGetError() != GL_NO_ERROR) {
  }
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, f.W, f.H, GL_RGB, GL_UNSIGNED_BYTE, f.Pix.data());
  if (glGetError() != GL_NO_ERROR) return common::Fail(common::Error("glReadPixels failed"));
  FlipRows(f.Pix.data(), row, f.H);  // GL counts rows from the bottom
  return f;
}

void GlfwBackend::Pace() {
  // Measured, whatever the swap interval: a swap that does not wait for the display (software
  // GL, remote X, a minimised window) would otherwise spin a core. Where the swap did wait, the
  // frame took its period and nothing is left to sleep.
  if (fps_ <= 0) {
    nextFrameNS_ = 0;
    return;
  }
  const auto period = static_cast<int64_t>(1e9 / fps_);
  int64_t now = NowNS();
  if (nextFrameNS_ == 0 || now - nextFrameNS_ > period) {
    nextFrameNS_ = now + period;  // first paced frame, or far behind: no burst to catch up
  } else {
    nextFrameNS_ += period;
  }
  if (nextFrameNS_ > now) std::this_thread::sleep_for(std::chrono::nanoseconds(nextFrameNS_ - now));
}

void GlfwBackend::onKey(GLFWwindow* w, int key, int scancode, int action, int mods) {
  auto* b = static_cast<GlfwBackend*>(glfwGetWindowUserPointer(w));
  if (b != nullptr) b->input_.push_back({inputEvent::Key, key, scancode, action, mods, 0, 0});
}

void GlfwBackend::onButton(GLFWwindow* w, int button, int action, int mods) {
  auto* b = static_cast<GlfwBackend*>(glfwGetWindowUserPointer(w));
  if (b == nullptr) return;
  inputEvent e{inputEvent::Button, button, 0, action, mods, 0, 0};
  glfwGetCursorPos(w, &e.x, &e.y);
  b->input_.push_back(e);
}

void GlfwBackend::onRefresh(GLFWwindow* w) {
  auto* b = static_cast<GlfwBackend*>(glfwGetWindowUserPointer(w));
  if (b != nullptr) b->exposed_ = true;
}

void GlfwBackend::onChar(GLFWwindow* w, unsigned int c) {
  auto* b = static_cast<GlfwBackend*>(glfwGetWindowUserPointer(w));
  if (b != nullptr) b->input_.push_back({inputEvent::Char, int(c), 0, 0, 0, 0, 0});
}

// Hands the queued input to the GUI in order, up to the first key or button that already
// changed in this frame; the rest waits for the next frame.
void GlfwBackend::feedInput() {
  std::unordered_set<int> keys;
  bool buttons[5] = {};
  pointerAtEvent_ = false;
  while (!input_.empty()) {
    const inputEvent& e = input_.front();
    if (e.kind == inputEvent::Key) {
      const bool change = e.action != GLFW_REPEAT;
      if (change && !keys.insert(e.code).second) break;
      ImGui_ImplGlfw_KeyCallback(win_, e.code, e.scancode, e.action, e.mods);
    } else if (e.kind == inputEvent::Button) {
      if (e.code < 0 || e.code >= 5) {
        input_.pop_front();
        continue;
      }
      if (buttons[e.code]) break;
      buttons[e.code] = true;
      buttons_[e.code] = e.action == GLFW_PRESS;
      pointerAtEvent_ = true;  // a click counts where it happened, not where the pointer went
      eventX_ = e.x;
      eventY_ = e.y;
    } else {
      ImGui_ImplGlfw_CharCallback(win_, unsigned(e.code));
    }
    input_.pop_front();
  }
}

// Typed characters are drawn in the frame that reads them; their glyphs come with the next.
void GlfwBackend::noteTyped() {
  const ImVector<ImWchar>& typed = ImGui::GetIO().InputQueueCharacters;
  if (typed.empty()) return;
  std::string text;
  for (ImWchar c : typed) common::AppendRune(text, char32_t(c));
  noteGlyphs(text);
}

void GlfwBackend::Run(const std::function<void()>& frame) {
  if (!contextHookRan_) {
    contextHookRan_ = true;
    if (contextHook_) contextHook_();  // before the first frame builds the font atlas
  }
  bool eventful = true;
  while (glfwWindowShouldClose(win_) != GLFW_TRUE) {
    glfwPollEvents();
    eventful = eventful || !input_.empty();
    feedInput();
    noteTyped();
    // Characters met in the last frame that the atlas lacked: rebuilt and uploaded between frames.
    if (rebuildFontsIfNeeded()) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
      ++screenChanges_;
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    {
      ImGuiIO& io = ImGui::GetIO();  // the buttons as the queue gave them, not as they are now
      for (int i = 0; i < 5; ++i) io.MouseDown[i] = buttons_[i];
      if (pointerAtEvent_) io.MousePos = ImVec2(float(eventX_), float(eventY_));
    }
    if (ignoreInput_) ClearInput(ImGui::GetIO());
    // Only a frame that follows an event, or one of the frames that let the GUI settle after it,
    // is drawn whatever it holds; any other frame is drawn when it differs from the one shown.
    const bool quiet = idleWait_ && !eventful && settle_ == 0 && !exposed_;
    exposed_ = false;
    ImGui::NewFrame();
    wantAt_ = -1;
    frame();
    ImGui::Render();
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(win_, &fw, &fh);
    const uint64_t signature = DrawSignature(*ImGui::GetDrawData(), fw, fh);
    const bool same =
        quiet && shownValid_ && signature == shownSignature_ && screenChanges_ == shownScreenChanges_;
    if (!same) {
      glViewport(0, 0, fw, fh);
      glClearColor(clear_[0], clear_[1], clear_[2], 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      if (afterRender_) afterRender_();
      glfwSwapBuffers(win_);
      ++swaps_;
      shownValid_ = true;
      shownSignature_ = signature;
      shownScreenChanges_ = screenChanges_;
    }
    Pace();
    if (!idleWait_ || glfwWindowShouldClose(win_) == GLFW_TRUE) continue;  // a close asked for ends the loop now
    if (eventful) settle_ = kSettleFrames;
    eventful = false;
    if (settle_ > 0) {
      --settle_;
      continue;
    }
    if (wantAt_ >= 0 && wantAt_ <= glfwGetTime()) continue;
    eventful = waitForFrame();
  }
}

void GlfwBackend::RedrawWithin(double s) {
  const double at = glfwGetTime() + std::max(s, 0.0);
  if (wantAt_ < 0 || at < wantAt_) wantAt_ = at;
}

bool GlfwBackend::waitForFrame() {
  const double now = glfwGetTime();
  double until = now + kMaxIdleWait;
  if (wantAt_ >= 0) until = std::min(until, wantAt_);
  glfwGetCursorPos(win_, &cursorX_, &cursorY_);
  int w0 = 0, h0 = 0;
  glfwGetFramebufferSize(win_, &w0, &h0);
  // Events that change nothing shown (a property of the window, say) end the wait too: the frame
  // they cost is cheap, a missed one would leave a stale picture.
  glfwWaitEventsTimeout(std::max(until - now, 0.0));
  if (!input_.empty() || glfwWindowShouldClose(win_) == GLFW_TRUE) return true;
  double x = 0, y = 0;
  glfwGetCursorPos(win_, &x, &y);
  int w1 = 0, h1 = 0;
  glfwGetFramebufferSize(win_, &w1, &h1);
  if (x != cursorX_ || y != cursorY_ || w1 != w0 || h1 != h0) return true;
  return glfwGetTime() < until - 1e-3;  // woken early: some other event came
}

}  // namespace quev::ui
