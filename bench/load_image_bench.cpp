// Loading an image by hand beside libpng and libtiff reading alone, and writing a session's six
// frames beside six single PNG writes.
#ifdef QUEV_BENCH_HAS_app_defect
#include <png.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/defect/gray_read.hpp"
#include "app/defect/session_files.hpp"
#include "common/fsio.hpp"
#include "common/png.hpp"
#include "pair.hpp"
#include "tiff_write.hpp"

namespace quev::bench {
namespace {

namespace fs = std::filesystem;

// tmpfs where there is one, so the rows time the codecs rather than the disk.
fs::path Dir(const std::string& name) {
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  fs::path d = base / name;
  fs::create_directories(d);
  return d;
}

Registrar reg([] {
  const int64_t w = 5860, h = 4020;
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  auto img = std::make_shared<core::GrayImage>(TestImage(w, h));
  const fs::path dir = Dir("quev-load-bench");
  const int64_t bytes = w * h;

  const std::string png = (dir / "board.png").string();
  std::ofstream(png, std::ios::binary) << common::EncodePngGray(img->Data.data(), w, h).value();
  AddPair("load-image-png/" + size,
          [png, w, h, bytes](benchmark::State& st) {
            for (auto _ : st) {
              auto got = app::defect::readGrayImage(png, w, h);
              if (!got || !got->img) st.SkipWithError("read failed");
              benchmark::DoNotOptimize(got);
            }
            st.SetBytesProcessed(st.iterations() * bytes);
          },
          [png, bytes](benchmark::State& st) {
            for (auto _ : st) {
              png_image im{};
              im.version = PNG_IMAGE_VERSION;
              if (!png_image_begin_read_from_file(&im, png.c_str())) st.SkipWithError("begin");
              im.format = PNG_FORMAT_GRAY;
              std::vector<uint8_t> pix(PNG_IMAGE_SIZE(im));
              if (!png_image_finish_read(&im, nullptr, pix.data(), 0, nullptr)) st.SkipWithError("finish");
              benchmark::DoNotOptimize(pix.data());
            }
            st.SetBytesProcessed(st.iterations() * bytes);
          });

  const std::string tif = (dir / "board.tif").string();
  if (!mkref::WriteTiff(tif, *img)) return;
  AddPair("load-image-tiff/" + size,
          [tif, w, h, bytes](benchmark::State& st) {
            for (auto _ : st) {
              auto got = app::defect::readGrayImage(tif, w, h);
              if (!got || !got->img) st.SkipWithError("read failed");
              benchmark::DoNotOptimize(got);
            }
            st.SetBytesProcessed(st.iterations() * bytes);
          },
          [tif, bytes](benchmark::State& st) {
            for (auto _ : st) {
              TIFF* t = TIFFOpen(tif.c_str(), "r");
              if (!t) st.SkipWithError("open");
              std::vector<uint8_t> pix(static_cast<size_t>(bytes));
              const tmsize_t strip = TIFFStripSize(t);
              size_t at = 0;
              for (tstrip_t s = 0; s < TIFFNumberOfStrips(t) && at < pix.size(); ++s) {
                const tmsize_t n = TIFFReadEncodedStrip(t, s, pix.data() + at, std::min<tmsize_t>(strip, static_cast<tmsize_t>(pix.size() - at)));
                if (n < 0) st.SkipWithError("strip");
                at += static_cast<size_t>(n);
              }
              TIFFClose(t);
              benchmark::DoNotOptimize(pix.data());
            }
            st.SetBytesProcessed(st.iterations() * bytes);
          });

  // Six frames of a session: three channels, test and good.
  auto frames = std::make_shared<camera::Result>();
  for (const char* ch : {"red", "green", "blue"})
    for (const char* kind : {"test", "good"}) frames->Frames[{ch, kind}] = snap::Frame::FromGray(*img);
  frames->Meta.Format = "quev-snap";
  frames->Meta.Version = 1;
  frames->Meta.Producer = "quev-teach";
  frames->Meta.Created = "2026-01-01T00:00:00Z";
  frames->Meta.Width = w;
  frames->Meta.Height = h;
  frames->Meta.Recipe = snap::NewRecipe(core::DefaultProductOptions(), core::DefaultCaptureLight(), core::SensorNoise{},
                                        {}, {});
  const fs::path session = Dir("quev-session-bench");
  AddPair("session-save/" + size,
          [frames, session, bytes](benchmark::State& st) {
            for (auto _ : st) {
              camera::Result r = *frames;
              if (auto m = app::defect::writeCapture(session.string(), r); !m) st.SkipWithError(m.error().Message().c_str());
            }
            st.SetBytesProcessed(st.iterations() * bytes * 6);
          },
          [img, session, w, h, bytes](benchmark::State& st) {
            for (auto _ : st) {
              for (int i = 0; i < 6; ++i) {
                auto png = common::EncodePngGray(img->Data.data(), w, h);
                if (!png || !common::WriteFileAtomic(session / ("single-" + std::to_string(i) + ".png"), *png))
                  st.SkipWithError("write failed");
              }
            }
            st.SetBytesProcessed(st.iterations() * bytes * 6);
          });
});

}  // namespace
}  // namespace quev::bench
#endif
