// GLFW window, GL 3.0 context, GUI backends, textures and the paced frame loop.
#include "ui/glfw_backend.hpp"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstring>
#include <string_view>
#include <iterator>
#include <thread>
#include <vector>

#include <GL/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

// From GLFW's native-access interface; its header would also want the RandR headers.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

#include "imgui.h"
#include "backends/imgui_impl_glfw.h"
#include "backends/imgui_impl_opengl3.h"
#include "ui/flip_rows.hpp"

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

  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_DECORATED, spec.Decorated ? GLFW_TRUE : GLFW_FALSE);
  b->win_ = glfwCreateWindow(spec.W, spec.H, spec.Title.c_str(), nullptr, nullptr);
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
  b->glBackend_ = ImGui_ImplOpenGL3_Init("#version 130");
  if (!b->glBackend_) return common::Fail(common::Error("window: the GUI's OpenGL backend did not start"));
  return b;
}

GlfwBackend::~GlfwBackend() {
  if (win_ != nullptr) {
    glfwMakeContextCurrent(win_);
    for (GLuint t : live_) glDeleteTextures(1, &t);
    live_.clear();
  }
  if (glBackend_) ImGui_ImplOpenGL3_Shutdown();
  if (glfwBackend_) ImGui_ImplGlfw_Shutdown();
  if (ctx_ != nullptr) ImGui::DestroyContext(ctx_);
  if (win_ != nullptr) glfwDestroyWindow(win_);
  glfwTerminate();
  gLayerExists = false;
}

TextureID GlfwBackend::CreateTexture(const uint8_t* rgba, int w, int h) {
  if (rgba == nullptr || w <= 0 || h <= 0 || w > maxTexture_ || h > maxTexture_) return nullptr;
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
  live_.insert(t);
  return reinterpret_cast<TextureID>(static_cast<uintptr_t>(t));
}

void GlfwBackend::DeleteTexture(TextureID tex) {
  auto t = static_cast<GLuint>(reinterpret_cast<uintptr_t>(tex));
  if (t == 0 || live_.erase(t) == 0) return;  // only what this layer made
  glDeleteTextures(1, &t);
}

void GlfwBackend::SetClearColor(float r, float g, float b) {
  clear_[0] = r;
  clear_[1] = g;
  clear_[2] = b;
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
  // With vertical sync the swap already waits; sleeping as well could miss the next refresh.
  if (swapInterval_ != 0 || fps_ <= 0) {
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

void GlfwBackend::Run(const std::function<void()>& frame) {
  if (!contextHookRan_) {
    contextHookRan_ = true;
    if (contextHook_) contextHook_();  // before the first frame builds the font atlas
  }
  while (glfwWindowShouldClose(win_) != GLFW_TRUE) {
    glfwPollEvents();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    if (ignoreInput_) ClearInput(ImGui::GetIO());
    ImGui::NewFrame();
    frame();
    ImGui::Render();
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(win_, &fw, &fh);
    glViewport(0, 0, fw, fh);
    glClearColor(clear_[0], clear_[1], clear_[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (afterRender_) afterRender_();
    glfwSwapBuffers(win_);
    Pace();
  }
}

}  // namespace quev::ui
