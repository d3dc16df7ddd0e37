// Headless GUI context for tests and benchmarks.
#include "ui/headless.hpp"

#include "ui/fonts.hpp"

#include <GLFW/glfw3.h>

namespace quev::ui {

HeadlessContext::HeadlessContext(float width, float height, const std::function<void()>& fonts) {
  previous_ = ImGui::GetCurrentContext();
  ctx_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(width, height);
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  const int map[][2] = {
      {ImGuiKey_Tab, GLFW_KEY_TAB},          {ImGuiKey_LeftArrow, GLFW_KEY_LEFT},
      {ImGuiKey_RightArrow, GLFW_KEY_RIGHT}, {ImGuiKey_UpArrow, GLFW_KEY_UP},
      {ImGuiKey_DownArrow, GLFW_KEY_DOWN},   {ImGuiKey_PageUp, GLFW_KEY_PAGE_UP},
      {ImGuiKey_PageDown, GLFW_KEY_PAGE_DOWN}, {ImGuiKey_Home, GLFW_KEY_HOME},
      {ImGuiKey_End, GLFW_KEY_END},          {ImGuiKey_Insert, GLFW_KEY_INSERT},
      {ImGuiKey_Delete, GLFW_KEY_DELETE},    {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
      {ImGuiKey_Space, GLFW_KEY_SPACE},      {ImGuiKey_Enter, GLFW_KEY_ENTER},
      {ImGuiKey_Escape, GLFW_KEY_ESCAPE},    {ImGuiKey_KeyPadEnter, GLFW_KEY_KP_ENTER},
      {ImGuiKey_A, GLFW_KEY_A},              {ImGuiKey_C, GLFW_KEY_C},
      {ImGuiKey_V, GLFW_KEY_V},              {ImGuiKey_X, GLFW_KEY_X},
      {ImGuiKey_Y, GLFW_KEY_Y},              {ImGuiKey_Z, GLFW_KEY_Z},
  };
  for (const auto& m : map) io.KeyMap[m[0]] = m[1];
  if (fonts) fonts();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(intptr_t(1)));
}

HeadlessContext::~HeadlessContext() {
  ImGui::SetCurrentContext(ctx_);
  forgetFonts(ImGui::GetIO().Fonts);
  ImGui::DestroyContext(ctx_);
  ImGui::SetCurrentContext(previous_ == ctx_ ? nullptr : previous_);
}

ImGuiIO& HeadlessContext::IO() const {
  ImGui::SetCurrentContext(ctx_);
  return ImGui::GetIO();
}

void HeadlessContext::NewFrame(float dt) {
  ImGui::SetCurrentContext(ctx_);
  ImGui::GetIO().DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
  rebuildFontsIfNeeded();  // characters met in the last frame
  ImGui::NewFrame();
}

ImDrawData* HeadlessContext::Render() {
  ImGui::SetCurrentContext(ctx_);
  ImGui::Render();
  ImGuiIO& io = ImGui::GetIO();
  io.MouseWheel = 0;
  io.MouseWheelH = 0;
  return ImGui::GetDrawData();
}

ImDrawData* HeadlessContext::Frame(const std::function<void()>& body, float dt) {
  NewFrame(dt);
  if (body) body();
  return Render();
}

void HeadlessContext::MouseMove(float x, float y) { IO().MousePos = ImVec2(x, y); }

void HeadlessContext::MouseButton(int button, bool down) {
  if (button >= 0 && button < 5) IO().MouseDown[button] = down;
}

void HeadlessContext::Wheel(float dy, float dx) {
  IO().MouseWheel += dy;
  IO().MouseWheelH += dx;
}

void HeadlessContext::Key(int glfwKey, bool down) {
  ImGuiIO& io = IO();
  if (glfwKey >= 0 && glfwKey < int(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[glfwKey] = down;
  if (glfwKey == GLFW_KEY_LEFT_CONTROL || glfwKey == GLFW_KEY_RIGHT_CONTROL) io.KeyCtrl = down;
  if (glfwKey == GLFW_KEY_LEFT_SHIFT || glfwKey == GLFW_KEY_RIGHT_SHIFT) io.KeyShift = down;
  if (glfwKey == GLFW_KEY_LEFT_ALT || glfwKey == GLFW_KEY_RIGHT_ALT) io.KeyAlt = down;
}

void HeadlessContext::Char(unsigned int c) { IO().AddInputCharacter(c); }

void HeadlessContext::Mods(bool ctrl, bool shift, bool alt) {
  ImGuiIO& io = IO();
  io.KeyCtrl = ctrl;
  io.KeyShift = shift;
  io.KeyAlt = alt;
}

void HeadlessContext::Click(float x, float y, const std::function<void()>& frame) {
  MouseMove(x, y);
  frame();
  MouseButton(0, true);
  frame();
  MouseButton(0, false);
  frame();
}

void HeadlessContext::Press(int glfwKey, const std::function<void()>& frame) {
  Key(glfwKey, true);
  frame();
  Key(glfwKey, false);
  frame();
}

void HeadlessContext::Type(std::string_view text, const std::function<void()>& frame) {
  for (char c : text) Char(static_cast<unsigned char>(c));
  frame();
}

}  // namespace quev::ui
