// Figure rows of the UI toolkit: font atlas builds and one frame of widgets (no OpenCV side).
#ifdef QUEV_BENCH_HAS_ui
#include <memory>
#include <string>
#include <vector>

#include "common/utf8.hpp"
#include "pair.hpp"
#include "ui/fonts.hpp"
#include "ui/headless.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widgets.hpp"

namespace quev::bench {
namespace {

// Texts the size of all the text tables in three languages: 800 keys each, about 1500 distinct
// Chinese characters and 700 Hangul syllables spread over their blocks.
std::vector<std::string> TableTexts() {
  std::vector<std::string> texts;
  for (int k = 0; k < 800; ++k) {
    std::string zh, ko, en = "Key " + std::to_string(k) + ": {msg} (" + std::to_string(k * 7) + ")";
    for (int i = 0; i < 8; ++i) {
      common::AppendRune(zh, char32_t(0x4e00 + ((k * 8 + i) % 1500) * 13));
      common::AppendRune(ko, char32_t(0xac00 + ((k * 8 + i) % 700) * 15));
    }
    texts.push_back(zh + "：{msg}");
    texts.push_back(ko + " {msg}");
    texts.push_back(en);
  }
  return texts;
}

void AtlasRow(float px) {
  AddFigure("font-atlas/" + std::to_string(int(px)), [px](benchmark::State& st) {
    const std::vector<std::string> texts = TableTexts();
    const float saved = ui::uiFontSize;
    ui::SetFontPx(px);
    int w = 0, h = 0, faces = 0;
    for (auto _ : st) {
      ui::HeadlessContext ctx(1600, 1000, [&] { faces = ui::setupFonts(texts); });
      w = ctx.IO().Fonts->TexWidth;
      h = ctx.IO().Fonts->TexHeight;
    }
    ui::uiFontSize = saved;
    st.counters["atlas_w"] = w;
    st.counters["atlas_h"] = h;
    st.counters["faces"] = faces;
  });
}

// 64 Chinese characters the tables lack, met between two frames and added to the atlas.
// Against font-atlas/16, the full build at start. A context serves 16 such steps, each with
// characters of its own; making it is not timed.
void AtlasGrowRow() {
  AddFigure("font-atlas-grow/64", [](benchmark::State& st) {
    const std::vector<std::string> texts = TableTexts();
    const float saved = ui::uiFontSize;
    ui::SetFontPx(16);
    std::unique_ptr<ui::HeadlessContext> ctx;
    int step = 16;
    for (auto _ : st) {
      if (step == 16) {
        st.PauseTiming();
        ctx.reset();
        ctx = std::make_unique<ui::HeadlessContext>(1600, 1000, [&] { ui::setupFonts(texts); });
        step = 0;
        st.ResumeTiming();
      }
      std::string fresh;  // between the tables' own characters
      for (int i = 0; i < 64; ++i) common::AppendRune(fresh, char32_t(0x4e01 + (step * 64 + i) * 13));
      ++step;
      ui::noteGlyphs(fresh);
      if (!ui::rebuildFontsIfNeeded()) st.SkipWithError("nothing to add");
    }
    ctx.reset();
    ui::uiFontSize = saved;
  });
}

Registrar reg([] {
  AtlasRow(16);
  AtlasRow(28);
  AtlasGrowRow();
  AddFigure("widgets-frame", [](benchmark::State& st) {
    const float saved = ui::uiFontSize;
    ui::SetFontPx(16);
    const std::vector<std::string> texts = TableTexts();
    // Tall enough that no widget is clipped away.
    ui::HeadlessContext ctx(1600, 2000, [&] { ui::setupFonts(texts); });
    ui::ApplyTheme("light");
    std::vector<double> reals(25, 0.5);
    std::vector<int> ints(25, 100);
    const std::vector<std::string> tabs = {"对位", "缺陷", "Golden", "光照"};
    const std::vector<ui::SubTabItem> subs = {{"红", ui::rgba(255, 0, 0)}, {"绿", ui::rgba(0, 255, 0)},
                                              {"蓝", ui::rgba(0, 0, 255)}, {"All", 0}};
    auto body = [&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(420, 2000));
      ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoSavedSettings);
      ui::TabStrip("tabs", tabs, 1);
      ui::SubTabStrip("sub", subs, 0, "3 选中");
      for (int g = 0; g < 2; ++g) {
        ui::GroupBox(g == 0 ? "参数" : "阈值", "g" + std::to_string(g), [&] {
          for (int i = 0; i < 25; ++i) {
            const std::string id = std::to_string(g) + "-" + std::to_string(i);
            if (g == 0) {
              ui::SliderF64("增益 " + id, "r" + id, reals[size_t(i)], 0, 2, "%.2f");
            } else {
              ui::SliderInputInt("Limit " + id, "i" + id, ints[size_t(i)], 0, 255);
            }
          }
        });
      }
      for (int i = 0; i < 20; ++i) {
        if (i > 0) ui::WrapSameLine("按钮");
        ui::Button("按钮", "b" + std::to_string(i));
      }
      ImGui::End();
    };
    ctx.Frame(body);
    for (auto _ : st) benchmark::DoNotOptimize(ctx.Frame(body));
    ui::uiFontSize = saved;
  });
});

}  // namespace
}  // namespace quev::bench
#endif
