// The GUI library's self-timed changes, read from its context.
#include "ui/gui_timers.hpp"

#include <cmath>

#include "imgui.h"
#include "imgui_internal.h"

namespace quev::ui {
namespace {

// The library's blink: on while the timer is at most 0 or its phase in a 1.2 s cycle at most 0.8 s.
constexpr float kBlinkCycle = 1.2f, kBlinkOn = 0.8f;

}  // namespace

double NextGuiChange() {
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (g == nullptr) return -1;
  double next = -1;
  auto soonest = [&next](double s) {
    if (next < 0 || s < next) next = s;
  };
  // A held button may repeat (scroll arrows, repeat buttons) or drag without moving events.
  if (ImGui::IsAnyMouseDown()) soonest(0);
  // A window that has just appeared measures itself first and shows, sized, in a later frame.
  for (const ImGuiWindow* w : g->Windows)
    if (w->Active && (w->Appearing || w->HiddenFramesCanSkipItems > 0 || w->HiddenFramesCannotSkipItems > 0 ||
                      w->AutoFitFramesX > 0 || w->AutoFitFramesY > 0))
      soonest(0);
  const ImGuiInputTextState& st = g->InputTextState;
  if (g->IO.ConfigInputTextCursorBlink && g->ActiveId != 0 && g->ActiveId == st.ID) {
    const float t = st.CursorAnim;
    if (t <= 0) {
      soonest(double(kBlinkOn - t));
    } else {
      const float phase = std::fmod(t, kBlinkCycle);
      soonest(double(phase < kBlinkOn ? kBlinkOn - phase : kBlinkCycle - phase));
    }
  }
  return next;
}

}  // namespace quev::ui
