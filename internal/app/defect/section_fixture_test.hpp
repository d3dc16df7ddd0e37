// The synthesis page's sections drawn one at a time in a left column without a window; buttons
// and trackbars are driven by their identifiers.
#pragma once

#include <GLFW/glfw3.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "app/defect/defect_fixture_test.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/headless.hpp"
#include "ui/labels.hpp"
#include "ui/sliders.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widget_test_support.hpp"

namespace quev::app::defect::testing {

// A model whose median can be rebuilt into a light scene, so that job "product" succeeds.
inline std::shared_ptr<const model::Scene> ProductScene(std::shared_ptr<const model::Scene> from = MakeScene(100, 100)) {
  auto s = std::make_shared<model::Scene>(*from);
  s->Median = core::GrayImage(s->W, s->H);
  std::fill(s->Median.Data.begin(), s->Median.Data.end(), uint8_t{120});
  return s;
}

class SectionTest : public DefectTest {
 protected:
  static constexpr float kColumnW = 340;

  void SetUp() override {
    DefectTest::SetUp();
    look_.emplace();
    ui::sliderEditing.clear();
  }
  void TearDown() override {
    ui::sliderEditing.clear();
    look_.reset();
    DefectTest::TearDown();
  }

  // One frame of the column; body draws the section and returns its result. activate, when
  // given, is pressed by keyboard activation in the next frame.
  bool Frame(const std::function<bool()>& body, const std::string& activate = {}) {
    bool result = false;
    lastDraw = ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(kColumnW, columnH));
      ImGui::Begin("left", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      if (!activate.empty()) ImGui::ActivateItem(ImGui::GetID(activate.c_str()));
      result = body();
      ImGui::End();
    });
    return result;
  }
  // Presses the widget: the result of the frame it is pressed in.
  bool Press(const std::function<bool()>& body, const std::string& widget) {
    Frame(body, widget);
    return Frame(body);
  }
  // Types the value into the slider's field (as after Ctrl + click) and presses Enter: the
  // result of the frame the value is taken in.
  bool TypeInto(const std::function<bool()>& body, const std::string& slider, const std::string& text) {
    ui::sliderEditing.emplace(slider);
    Frame(body);  // the field takes the focus
    Frame(body);
    ctx.Type(text, [&] { Frame(body); });
    ctx.Key(GLFW_KEY_ENTER, true);
    const bool r = Frame(body);
    ctx.Key(GLFW_KEY_ENTER, false);
    Frame(body);
    return r;
  }
  // One frame with the trackbar held (keyboard-activated, as the previous frame asked) at the
  // mouse's x; the next frame holds it again.
  bool Hold(const std::function<bool()>& body, const std::string& slider, float x) {
    ctx.MouseMove(x, 999);
    return Frame(body, "##tb-" + slider);
  }
  // The y at which the mouse at x hovers the widget, found row by row; -1 when nowhere.
  float RowOf(const std::function<bool()>& body, const std::string& widget, float x) {
    for (float y = 2; y < 1000; y += 3) {
      ctx.MouseMove(x, y);
      ImGuiID id = 0;
      ctx.Frame([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(kColumnW, 1000));
        ImGui::Begin("left", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        id = ImGui::GetID(widget.c_str());
        body();
        ImGui::End();
      });
      if (ImGui::GetCurrentContext()->HoveredId == id) return y;
    }
    return -1;
  }
  // The x where the slider's trackbar starts, found pixel by pixel along its row: the label
  // column widens to the section's longest label.
  float TrackLeft(const std::function<bool()>& body, const std::string& slider) {
    const std::string id = "##tb-" + slider;
    const float y = RowOf(body, id, TrackX(0.5));
    for (float x = 0; x < kColumnW && y >= 0; x += 1) {
      ctx.MouseMove(x, y);
      ImGuiID want = 0;
      Frame([&] {
        want = ImGui::GetID(id.c_str());
        return body();
      });
      if (ImGui::GetCurrentContext()->HoveredId == want) return x;
    }
    return -1;
  }
  // x of a trackbar's position 0..1 in the column's slider rows, the track starting at left.
  static float TrackX(double pos, float left = ImGui::GetStyle().WindowPadding.x + ui::labelWidth()) {
    const float right = kColumnW - ImGui::GetStyle().WindowPadding.x - ui::sc(58) - ImGui::GetStyle().ItemSpacing.x;
    const float half = ui::sc(5.5f), thumb = ui::sc(11);
    return left + half + static_cast<float>(pos) * (right - left - thumb);
  }

  // Vertices of the last frame drawn in the colour.
  int VerticesIn(const ImVec4& colour) const {
    const ImU32 c = ImGui::ColorConvertFloat4ToU32(colour);
    int n = 0;
    for (int l = 0; lastDraw && l < lastDraw->CmdListsCount; ++l)
      for (const ImDrawVert& v : lastDraw->CmdLists[l]->VtxBuffer) n += v.col == c;
    return n;
  }

  ui::HeadlessContext ctx{1600, 1000};
  ImDrawData* lastDraw = nullptr;
  float columnH = 1000;  // taller than the screen when a whole column must fit unclipped

 private:
  std::optional<ui::test::TestLook> look_;
};

}  // namespace quev::app::defect::testing
