// TIFF decoding through libtiff, from memory, with errors kept per handle. Plain string errors
// keep this file free of the error type, so the fuzzing compiler can build it too.
#include "core/tiff_decode.hpp"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "common/grey.hpp"
#include "common/parallel.hpp"


namespace quev::core::detail {
namespace {

// libtiff refuses single allocations above this (strip and tile buffers).
constexpr tmsize_t kMaxSingleAlloc = tmsize_t{256} << 20;

struct MemFile {
  std::string_view data;
  uint64_t pos = 0;
  std::string error;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t size) {
  auto* m = static_cast<MemFile*>(h);
  if (size <= 0 || m->pos >= m->data.size()) return 0;
  auto n = static_cast<tmsize_t>(std::min<uint64_t>(static_cast<uint64_t>(size), m->data.size() - m->pos));
  std::memcpy(buf, m->data.data() + m->pos, static_cast<size_t>(n));
  m->pos += static_cast<uint64_t>(n);
  return n;
}
tmsize_t MemWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<MemFile*>(h);
  uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->data.size();
  m->pos = base + off;
  return m->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile*>(h)->data.size(); }
int MemMap(thandle_t h, void** base, toff_t* size) {
  auto* m = static_cast<MemFile*>(h);
  *base = const_cast<char*>(m->data.data());
  *size = m->data.size();
  return 1;
}
void MemUnmap(thandle_t, void*, toff_t) {}

// The name files are opened under; every message already starts with "tiff: ".
constexpr const char* kClientName = "tiff";

int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* m = static_cast<MemFile*>(user);
  if (m->error.empty()) {
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    // The module is often the name the file was opened under, which the caller's prefix says.
    const bool named = module && std::string_view(module) != kClientName;
    m->error = named ? std::string(module) + ": " + buf : std::string(buf);
  }
  return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

std::string DecodeError(const MemFile& m, std::string_view what) {
  return "tiff: " + (m.error.empty() ? std::string(what) : m.error);
}

using common::GreyOf16;

// How one pixel of a natively read file becomes grey: its samples (one grey or three colour
// ones, then an optional alpha), 8 or 16 bits each.
struct NativeLayout {
  uint16_t bps = 8;
  uint16_t spp = 1;
  bool colour = false;
  bool alpha = false;
  bool premultiply = false;  // alpha not yet applied to the stored values
};

// n pixels of contiguous samples to grey: channels widened to 16 bits, alpha applied.
void NativeRow(const uint8_t* src, uint32_t n, const NativeLayout& l, uint8_t* dst) {
  if (l.bps == 8 && l.spp == 1) {
    std::memcpy(dst, src, n);
    return;
  }
  auto at = [&](uint32_t x, uint32_t s) -> uint32_t {
    const size_t k = static_cast<size_t>(x) * l.spp + s;
    if (l.bps == 8) return src[k] * 0x101u;
    uint16_t v;
    std::memcpy(&v, src + 2 * k, 2);
    return v;
  };
  for (uint32_t x = 0; x < n; ++x) {
    uint32_t r = at(x, 0), g = l.colour ? at(x, 1) : r, b = l.colour ? at(x, 2) : r;
    if (l.premultiply) {
      const uint32_t a = at(x, l.spp - 1u);
      r = r * a / 0xffffu;
      g = g * a / 0xffffu;
      b = b * a / 0xffffu;
    }
    dst[x] = GreyOf16(r, g, b);
  }
}

// Contiguous unsigned grey and colour files of 8 or 16 bits a sample, read natively so 16-bit
// samples keep their full value up to the grey formula.
std::string ReadNative(TIFF* tif, MemFile& m, uint32_t w, uint32_t h, const NativeLayout& l, int64_t max_pixels,
                       GrayImage& out) {
  const size_t bytes_per = static_cast<size_t>(l.bps / 8) * l.spp;
  if (TIFFIsTiled(tif)) {
    uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    if (tw == 0 || th == 0) return (DecodeError(m, "bad tile size"));
    // The tile buffer is sized from the header: a tile may not hold more pixels than an image may.
    if (uint64_t{tw} * th > static_cast<uint64_t>(max_pixels)) return (DecodeError(m, "bad tile size"));
    tmsize_t tsize = TIFFTileSize(tif);
    if (tsize <= 0 || tsize > kMaxSingleAlloc || static_cast<uint64_t>(tsize) < uint64_t{tw} * th * bytes_per) {
      return (DecodeError(m, "bad tile size"));
    }
    std::vector<uint8_t> tile(static_cast<size_t>(tsize));
    for (uint32_t ty = 0; ty < h; ty += th) {
      out.Data.resize(static_cast<size_t>(std::min<uint64_t>(h, uint64_t{ty} + th) * w));
      for (uint32_t tx = 0; tx < w; tx += tw) {
        if (TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0) return (DecodeError(m, "read tile"));
        for (uint32_t yy = 0; yy < th && ty + yy < h; ++yy) {
          const uint8_t* src = tile.data() + static_cast<size_t>(yy) * tw * bytes_per;
          uint8_t* dst = out.Data.data() + static_cast<size_t>(ty + yy) * w + tx;
          NativeRow(src, std::min(tw, w - tx), l, dst);
        }
      }
    }
    return "";
  }
  tmsize_t line = TIFFScanlineSize(tif);
  if (line <= 0 || static_cast<uint64_t>(line) < uint64_t{w} * bytes_per) {
    return (DecodeError(m, "bad scanline size"));
  }
  // Uncompressed 8-bit grey: the file holds every byte the image claims, so the image is taken
  // at once and the strips, checked against the file, are copied into it side by side.
  uint16_t compression = COMPRESSION_NONE;
  uint32_t rows = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
  if (l.bps == 8 && l.spp == 1 && compression == COMPRESSION_NONE && line == static_cast<tmsize_t>(w) && rows > 0 &&
      uint64_t{w} * h <= m.data.size()) {
    rows = std::min(rows, h);
    const uint32_t strips = (h + rows - 1) / rows;
    if (TIFFNumberOfStrips(tif) < strips) return (DecodeError(m, "missing strips"));
    std::vector<uint64_t> from(strips);
    for (uint32_t s = 0; s < strips; ++s) {
      const uint64_t want = uint64_t{std::min(rows, h - s * rows)} * w;
      from[s] = TIFFGetStrileOffset(tif, s);
      if (TIFFGetStrileByteCount(tif, s) < want || from[s] > m.data.size() || m.data.size() - from[s] < want) {
        return (DecodeError(m, "read strip"));
      }
    }
    out.Data.resize(static_cast<size_t>(w) * h);
    common::ParallelRows(strips, [&](int64_t s0, int64_t s1) {
      for (auto s = static_cast<uint32_t>(s0); s < s1; ++s) {
        const size_t at = static_cast<size_t>(s) * rows * w;
        std::memcpy(out.Data.data() + at, m.data.data() + from[s], std::min<size_t>(size_t{rows} * w, out.Data.size() - at));
      }
    });
    return "";
  }
  std::vector<uint8_t> buf(static_cast<size_t>(line));
  for (uint32_t y = 0; y < h; ++y) {
    if (TIFFReadScanline(tif, buf.data(), y, 0) < 0) return (DecodeError(m, "read scanline"));
    // Grow row by row so a file that claims a huge image fails before it costs memory.
    size_t row = static_cast<size_t>(y) * w;
    out.Data.resize(row + w);
    NativeRow(buf.data(), w, l, out.Data.data() + row);
  }
  return "";
}

// The native layout of a file, or none when libtiff's RGBA conversion must read it: 8-bit grey,
// 16-bit grey and colour, each with at most one alpha sample.
std::optional<NativeLayout> NativeLayoutOf(TIFF* tif, uint16_t photometric, uint16_t bps, uint16_t spp,
                                           uint16_t planar, uint16_t format) {
  if (format != SAMPLEFORMAT_UINT || planar != PLANARCONFIG_CONTIG || (bps != 8 && bps != 16)) return std::nullopt;
  NativeLayout l{bps, spp, photometric == PHOTOMETRIC_RGB, false, false};
  if (photometric == PHOTOMETRIC_MINISBLACK && spp == 1) return l;
  // 8-bit colour and alpha stay with the RGBA conversion, as they always have.
  if (bps != 16) return std::nullopt;
  if (photometric == PHOTOMETRIC_RGB && spp == 3) return l;
  if ((photometric == PHOTOMETRIC_RGB && spp == 4) || (photometric == PHOTOMETRIC_MINISBLACK && spp == 2)) {
    uint16_t extra = 0;
    uint16_t* kinds = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra, &kinds) || extra != 1 || kinds == nullptr) return std::nullopt;
    if (kinds[0] != EXTRASAMPLE_ASSOCALPHA && kinds[0] != EXTRASAMPLE_UNASSALPHA) return std::nullopt;
    l.alpha = true;
    l.premultiply = kinds[0] == EXTRASAMPLE_UNASSALPHA;
    return l;
  }
  return std::nullopt;
}

// Every other layout through libtiff's RGBA conversion (8-bit channels, alpha premultiplied),
// a band of rows at a time.
std::string ReadViaRgba(TIFF* tif, MemFile& m, uint32_t w, uint32_t h, GrayImage& out) {
  char emsg[1024] = "";
  TIFFRGBAImage img;
  if (!TIFFRGBAImageOK(tif, emsg) || !TIFFRGBAImageBegin(&img, tif, 0, emsg)) {
    return "tiff: " + (m.error.empty() ? std::string(emsg) : m.error);
  }
  std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> guard(&img, TIFFRGBAImageEnd);
  img.req_orientation = ORIENTATION_TOPLEFT;
  // One call decodes every strip or tile once; only images whose RGBA buffer would be very large
  // go in bands (a multiple of the strip or tile height, so no band decodes a strip twice).
  constexpr uint64_t kMaxRgbaPixels = uint64_t{64} << 20;
  uint32_t band = h;
  if (uint64_t{w} * h > kMaxRgbaPixels) {
    uint32_t unit = 0;
    if (TIFFIsTiled(tif)) {
      TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    } else if (!TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &unit)) {
      unit = h;
    }
    unit = std::clamp<uint32_t>(unit, 1, h);
    uint64_t rows = std::max<uint64_t>(1, kMaxRgbaPixels / w);
    band = static_cast<uint32_t>(std::clamp<uint64_t>(rows / unit * unit, unit, h));
  }
  // libtiff leaves grey with unassociated alpha unpremultiplied (colour it premultiplies).
  const bool grey_ua = img.alpha == EXTRASAMPLE_UNASSALPHA &&
                       (img.photometric == PHOTOMETRIC_MINISBLACK || img.photometric == PHOTOMETRIC_MINISWHITE);
  std::vector<uint32_t> rgba;
  for (uint32_t y = 0; y < h; y += band) {
    uint32_t n = std::min(band, h - y);
    rgba.assign(static_cast<size_t>(w) * n, 0);
    img.row_offset = static_cast<int>(y);
    img.col_offset = 0;
    if (!TIFFRGBAImageGet(&img, rgba.data(), w, n)) return (DecodeError(m, "decode image"));
    size_t row = static_cast<size_t>(y) * w;
    out.Data.resize(row + static_cast<size_t>(w) * n);
    uint8_t* dst = out.Data.data() + row;
    for (size_t i = 0; i < static_cast<size_t>(w) * n; ++i) {
      uint32_t p = rgba[i];
      uint32_t r = TIFFGetR(p) * 0x101u, g = TIFFGetG(p) * 0x101u, b = TIFFGetB(p) * 0x101u;
      if (grey_ua) {
        uint32_t a = TIFFGetA(p) * 0x101u;
        r = r * a / 0xffffu;
        g = g * a / 0xffffu;
        b = b * a / 0xffffu;
      }
      dst[i] = GreyOf16(r, g, b);
    }
  }
  return "";
}

}  // namespace

std::string DecodeTiff(std::string_view bytes, GrayImage& out, int64_t max_pixels, int64_t want_width,
                       int64_t want_height) {
  MemFile m{bytes, 0, {}};
  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> opts(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts.get(), kMaxSingleAlloc);
  TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), OnError, &m);
  TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), OnWarning, &m);
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt(kClientName, "rm", &m, MemRead, MemWrite, MemSeek, MemClose,
                                                          MemSize, MemMap, MemUnmap, opts.get()));
  if (!tif) return DecodeError(m, "not a TIFF file");
  uint32_t w = 0, h = 0;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
  if (want_width > 0 && (w == 0 || h == 0 || w != want_width || h != want_height)) {
    out = GrayImage();
    out.Width = w;
    out.Height = h;
    return "";
  }
  if (w == 0 || h == 0) return "ReadTiffGray: empty image";
  if (uint64_t{w} * h > static_cast<uint64_t>(max_pixels)) {
    return "ReadTiffGray: image too large (" + std::to_string(w) + "x" + std::to_string(h) + ")";
  }
  uint16_t bps = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &format);
  if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISBLACK;

  out = GrayImage();
  out.Width = w;
  out.Height = h;
  std::string err;
  if (auto native = NativeLayoutOf(tif.get(), photometric, bps, spp, planar, format)) {
    err = ReadNative(tif.get(), m, w, h, *native, max_pixels, out);
  } else {
    err = ReadViaRgba(tif.get(), m, w, h, out);
  }
  if (!err.empty()) return err;
  if (out.Data.size() != static_cast<size_t>(w) * h) return DecodeError(m, "short image");
  return "";
}

}  // namespace quev::core::detail
