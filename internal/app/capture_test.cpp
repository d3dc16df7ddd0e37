// Window capture: the own back buffer on a private X server, and the errors with a stand-in layer.
#include "app/capture.hpp"

#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/temp_dir.hpp"
#include "imgui.h"
#include "ui/fake_backend.hpp"
#include "ui/glfw_backend.hpp"
#include "ui/testhelper/test_display.hpp"

// Last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quev::app {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Picture {
  int colorType = -1;  // from the file's header
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(uint32_t x, uint32_t y) const { return rgb.data() + (size_t(y) * w + x) * 3; }
};

Picture ReadPicture(const std::string& file) {
  Picture p;
  if (file.size() < 26) return p;
  p.colorType = uint8_t(file[25]);
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) return p;
  p.w = img.width;
  p.h = img.height;
  img.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, p.rgb.data(), 0, nullptr)) p.rgb.clear();
  return p;
}

bool RowIs(const Picture& p, uint32_t y, uint8_t r, uint8_t g, uint8_t b) {
  for (uint32_t x = 0; x < p.w; ++x) {
    const uint8_t* q = p.At(x, y);
    if (q[0] != r || q[1] != g || q[2] != b) return false;
  }
  return true;
}

constexpr const char* kTitle = "Color QUEV Master Teach";

TEST(CaptureWindow, ReadsOnlyTheOwnFrameBuffer) {
  auto display = ui::testing::TestDisplay::Get();
  ASSERT_TRUE(display) << display.error().Message();
  common::TempDir dir("quev-capture");
  const std::string shot = (dir.path() / "shot.png").string();
  // A leftover longer than any capture of a black window: the capture must truncate it.
  { std::ofstream(shot, std::ios::binary) << std::string(1 << 20, 'x'); }

  auto layer = ui::GlfwBackend::Create({1200, 800, kTitle, false});
  ASSERT_TRUE(layer) << layer.error().Message();
  ui::GlfwBackend& w = **layer;
  w.SetSwapInterval(0);

  // Another program's window of the same title, on top of ours, in green.
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1200, 800, 0, 0, 0x00ff00);
  XStoreName(x, other, kTitle);
  XMapRaised(x, other);
  XSync(x, False);

  struct Case {
    std::string title, path, want;  // want empty: success
  };
  const std::vector<Case> cases = {
      {kTitle, shot, ""},
      {kTitle, shot, ""},  // again: overwrites
      {"x", (dir.path() / "x.png").string(), "window \"x\" not found"},
      {std::string(kTitle) + std::string(1, '\0'), (dir.path() / "nul.png").string(),
       "window \"Color QUEV Master Teach\\x00\" not found"},
      {kTitle, (dir.path() / "missing" / "s.png").string(),
       "open " + (dir.path() / "missing" / "s.png").string() + ": no such file or directory"},
      {kTitle, dir.path().string(), "open " + dir.path().string() + ": is a directory"},
  };
  std::vector<std::string> got;
  w.SetAfterRenderHook([&] {
    for (const auto& c : cases) {
      auto r = captureWindow(w, c.title, c.path);
      got.push_back(r ? "" : r.error().Message());
    }
    w.RequestClose();
  });
  w.Run([] {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(1200, 1), IM_COL32(255, 0, 0, 255));
    dl->AddRectFilled(ImVec2(0, 799), ImVec2(1200, 800), IM_COL32(0, 0, 255, 255));
  });
  XDestroyWindow(x, other);
  XCloseDisplay(x);

  ASSERT_EQ(got.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], cases[i].want) << "case " << i;
  for (const char* name : {"x.png", "nul.png", "missing"}) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;

  const std::string file = ReadAll(shot);
  ASSERT_GT(file.size(), 12u);
  EXPECT_EQ(file.substr(file.size() - 8, 4), "IEND") << "the leftover was not truncated";
  Picture p = ReadPicture(file);
  EXPECT_EQ(p.colorType, 2) << "RGB without alpha";
  ASSERT_EQ(p.w, 1200u);
  ASSERT_EQ(p.h, 800u);
  ASSERT_EQ(p.rgb.size(), size_t(1200) * 800 * 3);
  EXPECT_TRUE(RowIs(p, 0, 255, 0, 0)) << "first row red";
  EXPECT_TRUE(RowIs(p, 799, 0, 0, 255)) << "last row blue";
  EXPECT_TRUE(RowIs(p, 400, 0, 0, 0)) << "the window between, never the other program's green";
  EXPECT_EQ(fs::status(shot).permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

TEST(CaptureWindow, LayerFailuresLeaveNoFile) {
  common::TempDir dir("quev-capture");
  const std::string path = (dir.path() / "s.png").string();
  ui::FakeBackend w;
  w.title = kTitle;
  struct Case {
    const char* name;
    std::expected<ui::RGBFrame, common::Error> frame;
    std::string want;
  };
  const Case cases[] = {
      {"minimised", ui::RGBFrame{0, 0, {}}, "empty client rect 0x0"},
      {"no rows", ui::RGBFrame{640, 0, {}}, "empty client rect 640x0"},
      {"read error", std::unexpected(common::Error("glReadPixels failed")), "glReadPixels failed"},
      {"short buffer", ui::RGBFrame{2, 2, std::vector<uint8_t>(11)}, "window: back buffer of 11 bytes for 2x2"},
  };
  for (const auto& c : cases) {
    struct Layer : ui::FakeBackend {
      std::expected<ui::RGBFrame, common::Error> f;
      std::expected<ui::RGBFrame, common::Error> ReadBackBuffer() override { return f; }
    } layer;
    layer.title = kTitle;
    layer.f = c.frame;
    auto r = captureWindow(layer, kTitle, path);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().Message(), c.want) << c.name;
    EXPECT_FALSE(fs::exists(path)) << c.name;
  }
  // The title is compared with the window's current one, not the one it was made with.
  w.backBuffer = ui::RGBFrame{1, 1, {1, 2, 3}};
  w.SetTitle("Color QUEV Camera Studio");
  auto r = captureWindow(w, kTitle, path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "window \"Color QUEV Master Teach\" not found");
  EXPECT_TRUE(captureWindow(w, "Color QUEV Camera Studio", path));
  EXPECT_TRUE(fs::exists(path));
}

}  // namespace
}  // namespace quev::app
