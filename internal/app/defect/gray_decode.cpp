// Choosing the reader of a loaded image file by its leading bytes.
#include "app/defect/gray_decode.hpp"

#include "common/png_codec.hpp"
#include "core/tiff_decode.hpp"

namespace quev::app::defect {

grayFormat sniffGray(std::string_view b) {
  if (b.starts_with("\x89PNG\r\n\x1a\n")) return grayFormat::png;
  if (b.starts_with("\xff\xd8")) return grayFormat::jpeg;
  if (b.starts_with("BM")) return grayFormat::bmp;
  // Classic and big TIFF, either byte order.
  using namespace std::string_view_literals;
  if (b.starts_with("II*\0"sv) || b.starts_with("MM\0*"sv) || b.starts_with("II+\0"sv) || b.starts_with("MM\0+"sv))
    return grayFormat::tiff;
  return grayFormat::unknown;
}

namespace detail {

bool headerStops(int64_t w, int64_t h, int64_t want_width, int64_t want_height, core::GrayImage& out) {
  if (w > 0 && h > 0 && (want_width <= 0 || (w == want_width && h == want_height))) return false;
  out = core::GrayImage();
  out.Width = w;
  out.Height = h;
  return true;
}

}  // namespace detail

std::string decodeGray(std::string_view bytes, int64_t want_width, int64_t want_height, int64_t max_pixels,
                       core::GrayImage& out) {
  out = core::GrayImage();
  switch (sniffGray(bytes)) {
    case grayFormat::png: {
      common::GrayPixels px;
      // The PNG reader's size check wants a size; an empty header never gets that far.
      std::string err = common::detail::DecodePngGrayInto(bytes, max_pixels, px, want_width, want_height);
      if (!err.empty()) return err;
      out = core::GrayImage(px.Width, px.Height, std::move(px.Data));
      return "";
    }
    case grayFormat::tiff:
      return core::detail::DecodeTiff(bytes, out, max_pixels, want_width, want_height);
    case grayFormat::jpeg:
      return detail::decodeJpegGray(bytes, want_width, want_height, max_pixels, out);
    case grayFormat::bmp:
      return detail::decodeBmpGray(bytes, want_width, want_height, max_pixels, out);
    case grayFormat::unknown:
      break;
  }
  return "image: unknown format";
}

}  // namespace quev::app::defect
