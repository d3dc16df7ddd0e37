// A GUI context without a window or GL: the atlas is built on the CPU, input is synthetic.
// Tests and benchmarks drive widgets and whole frames through it.
#pragma once

#include <functional>
#include <string_view>

#include "imgui.h"

namespace quev::ui {

class HeadlessContext {
 public:
  // fonts, when given, runs before the atlas is built (as the window layer's context hook does).
  explicit HeadlessContext(float width = 1600, float height = 1000,
                           const std::function<void()>& fonts = {});
  ~HeadlessContext();
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  ImGuiContext* Context() const { return ctx_; }
  ImGuiIO& IO() const;

  void NewFrame(float dt = 1.0f / 60.0f);
  // Ends the frame and renders its draw data (no GL); returns it.
  ImDrawData* Render();
  // NewFrame, body, Render.
  ImDrawData* Frame(const std::function<void()>& body, float dt = 1.0f / 60.0f);

  // Synthetic input, applied to the next frame.
  void MouseMove(float x, float y);
  void MouseButton(int button, bool down);
  void Wheel(float dy, float dx = 0);
  // A key by its GLFW key code (the key map equals the GLFW backend's).
  void Key(int glfwKey, bool down);
  void Char(unsigned int c);
  void Mods(bool ctrl, bool shift, bool alt = false);

  // Gestures, each over the frames it takes; frame runs one whole frame.
  // Move to (x, y), press, release: three frames.
  void Click(float x, float y, const std::function<void()>& frame);
  // A key down for one frame, up for the next.
  void Press(int glfwKey, const std::function<void()>& frame);
  // The text's bytes as typed characters, in one frame.
  void Type(std::string_view text, const std::function<void()>& frame);

 private:
  ImGuiContext* ctx_ = nullptr;
  ImGuiContext* previous_ = nullptr;
};

}  // namespace quev::ui
