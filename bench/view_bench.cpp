// The UI thread's part of showing a new capture: the packed picture handed to the viewer and
// sent in bands, beside one memcpy of the picture's bytes (in the OpenCV column).
#include <cstring>

#include "pair.hpp"
#include "ui/fake_backend.hpp"
#include "ui/rgba_pool.hpp"
#include "ui/viewer.hpp"

namespace quev::bench {
namespace {

Registrar reg([] {
  const int w = 5860, h = 4020;
  const size_t bytes = size_t(w) * size_t(h) * 4;
  const std::string size = "/" + std::to_string(w) + "x" + std::to_string(h);
  // Every band reaches the recording layer, which keeps no pixels: what is left is the
  // viewer's own work (strips, bands, the hand-over and the buffer's way back to the pool).
  AddPair(
      "view-handover" + size,
      [=](benchmark::State& st) {
        ui::FakeBackend be;
        be.keepPixels = false;
        ui::Viewer v(&be);
        for (auto _ : st) {
          v.SetImage(w, h, ui::GetRGBA(bytes));
          while (v.Uploading()) v.Pump();
          benchmark::DoNotOptimize(v.Texture());
        }
      },
      [=](benchmark::State& st) {
        std::vector<uint8_t> src(bytes, 1), dst(bytes, 2);
        for (auto _ : st) {
          std::memcpy(dst.data(), src.data(), bytes);
          benchmark::DoNotOptimize(dst.data());
        }
      });
});

}  // namespace
}  // namespace quev::bench
