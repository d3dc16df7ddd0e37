// JPEG files (baseline and progressive) to 8-bit grey through libjpeg-turbo.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "app/defect/gray_decode.hpp"

namespace quev::app::defect::detail {
namespace {

// libjpeg ends the process on an error unless error_exit jumps out.
struct jpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

[[noreturn]] void onJpegError(j_common_ptr c) {
  auto* e = reinterpret_cast<jpegErrors*>(c->err);
  (*c->err->format_message)(c, e->text);
  std::longjmp(e->jump, 1);
}

// A truncated stream is padded with grey by libjpeg and only warned about: refuse it instead.
void onJpegMessage(j_common_ptr c, int level) {
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) onJpegError(c);
}

// The conversions of the decoded rows: grey as it stands, colour by the luma rule on 8-bit
// channels widened to 16 bits, CMYK through its inked RGB (Adobe files store the inverse).
void rowToGray(const uint8_t* src, size_t n, J_COLOR_SPACE space, bool adobe, uint8_t* dst) {
  if (space == JCS_GRAYSCALE) {
    std::copy(src, src + n, dst);
    return;
  }
  if (space == JCS_RGB) {
    for (size_t x = 0; x < n; ++x, src += 3) dst[x] = GreyOf16(src[0] * 0x101u, src[1] * 0x101u, src[2] * 0x101u);
    return;
  }
  for (size_t x = 0; x < n; ++x, src += 4) {
    auto keep = [adobe](uint8_t v) { return (adobe ? v : 255u - v) * 0x101u; };  // 0xffff: no ink
    const uint32_t k = keep(src[3]);
    dst[x] = GreyOf16(keep(src[0]) * k / 0xffffu, keep(src[1]) * k / 0xffffu, keep(src[2]) * k / 0xffffu);
  }
}

// Everything the jump may skip lives in the caller's frame or in the libjpeg objects.
struct jpegRun {
  jpeg_decompress_struct d;
  jpegErrors err;
  std::vector<uint8_t> row;
};

bool decodeInto(jpegRun& r, std::string_view bytes, int64_t want_width, int64_t want_height, int64_t max_pixels,
                core::GrayImage& out, std::string& msg) {
  if (setjmp(r.err.jump)) {
    msg = std::string("jpeg: ") + r.err.text;
    return false;
  }
  jpeg_create_decompress(&r.d);
  jpeg_mem_src(&r.d, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&r.d, TRUE);
  const int64_t w = r.d.image_width, h = r.d.image_height;
  if (headerStops(w, h, want_width, want_height, out)) return true;
  if (w * h > max_pixels) {
    msg = "jpeg: image too large (" + std::to_string(w) + "x" + std::to_string(h) + ")";
    return false;
  }
  const J_COLOR_SPACE in = r.d.jpeg_color_space;
  r.d.out_color_space = in == JCS_GRAYSCALE ? JCS_GRAYSCALE : in == JCS_CMYK || in == JCS_YCCK ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&r.d);
  const J_COLOR_SPACE space = r.d.out_color_space;
  const bool adobe = r.d.saw_Adobe_marker;
  r.row.resize(static_cast<size_t>(w) * static_cast<size_t>(r.d.output_components));
  out.Width = w;
  out.Height = h;
  out.Data.resize(static_cast<size_t>(w * h));
  while (r.d.output_scanline < r.d.output_height) {
    const size_t y = r.d.output_scanline;
    JSAMPROW rows[1] = {r.row.data()};
    if (jpeg_read_scanlines(&r.d, rows, 1) != 1) {
      msg = "jpeg: short image";
      return false;
    }
    rowToGray(r.row.data(), static_cast<size_t>(w), space, adobe, out.Data.data() + y * static_cast<size_t>(w));
  }
  jpeg_finish_decompress(&r.d);
  return true;
}

}  // namespace

std::string decodeJpegGray(std::string_view bytes, int64_t want_width, int64_t want_height, int64_t max_pixels,
                           core::GrayImage& out) {
  jpegRun r{};
  r.d.err = jpeg_std_error(&r.err.mgr);
  r.err.mgr.error_exit = onJpegError;
  r.err.mgr.emit_message = onJpegMessage;
  std::string msg;
  const bool ok = decodeInto(r, bytes, want_width, want_height, max_pixels, out, msg);
  jpeg_destroy_decompress(&r.d);
  if (!ok) out = core::GrayImage();
  return ok ? std::string() : msg;
}

}  // namespace quev::app::defect::detail
