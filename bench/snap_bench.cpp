// Channel PNG writing and reading with their digests, beside libpng alone on the same pixels.
#ifdef QUEV_BENCH_HAS_snap
#include <png.h>

#include <filesystem>
#include <memory>

#include "common/png.hpp"
#include "pair.hpp"
#include "snap/image.hpp"

namespace quev::bench {
namespace {

namespace fs = std::filesystem;

// tmpfs where there is one, so the rows time the codec rather than the disk.
fs::path BenchDir() {
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  fs::path d = base / "quev-snap-bench";
  fs::create_directories(d);
  return d;
}

void Append(png_structp png, png_bytep p, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(p), n);
}
void NoFlush(png_structp) {}

// libpng alone: grey 8-bit at deflate level 1 into memory.
bool PlainEncode(png_structp png, png_infop info, const core::GrayImage* img) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<uint32_t>(img->Width), static_cast<uint32_t>(img->Height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int64_t y = 0; y < img->Height; ++y) png_write_row(png, img->Data.data() + y * img->Width);
  png_write_end(png, nullptr);
  return true;
}

Registrar reg([] {
  const int64_t w = 5860, h = 4020;
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  auto img = std::make_shared<core::GrayImage>(TestImage(w, h));
  auto frame = std::make_shared<snap::Frame>(snap::Frame::FromGray(*img));
  const fs::path dir = BenchDir();
  const int64_t bytes = w * h;

  AddPair("png-write/" + size,
          [frame, dir, bytes](benchmark::State& st) {
            snap::Meta m;
            for (auto _ : st) {
              if (!snap::WriteImage(dir, m, "red", "test", *frame)) st.SkipWithError("write failed");
            }
            st.SetBytesProcessed(st.iterations() * bytes);
          },
          [img, bytes](benchmark::State& st) {
            for (auto _ : st) {
              std::string out;
              png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
              png_infop info = png_create_info_struct(png);
              png_set_write_fn(png, &out, Append, NoFlush);
              if (!PlainEncode(png, info, img.get())) st.SkipWithError("encode failed");
              png_destroy_write_struct(&png, &info);
              benchmark::DoNotOptimize(out.data());
            }
            st.SetBytesProcessed(st.iterations() * bytes);
          });

  auto meta = std::make_shared<snap::Meta>();
  auto file = std::make_shared<std::string>(common::EncodePngGray(img->Data.data(), w, h).value());
  AddPair("png-read/" + size,
          [frame, dir, meta, bytes](benchmark::State& st) {
            if (meta->Images.empty() && !snap::WriteImage(dir / "read", *meta, "red", "test", *frame)) {
              st.SkipWithError("write failed");
            }
            for (auto _ : st) {
              auto f = snap::ReadImage(dir / "read", *meta, "red", "test");
              if (!f) st.SkipWithError("read failed");
              benchmark::DoNotOptimize(f->Pix.data());
            }
            st.SetBytesProcessed(st.iterations() * bytes);
          },
          [file, bytes](benchmark::State& st) {
            for (auto _ : st) {
              png_image im{};
              im.version = PNG_IMAGE_VERSION;
              if (!png_image_begin_read_from_memory(&im, file->data(), file->size())) st.SkipWithError("begin");
              im.format = PNG_FORMAT_GRAY;
              std::vector<uint8_t> pix(PNG_IMAGE_SIZE(im));
              if (!png_image_finish_read(&im, nullptr, pix.data(), 0, nullptr)) st.SkipWithError("finish");
              benchmark::DoNotOptimize(pix.data());
            }
            st.SetBytesProcessed(st.iterations() * bytes);
          });
});

}  // namespace
}  // namespace quev::bench
#endif
