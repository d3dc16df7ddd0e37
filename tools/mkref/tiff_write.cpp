// Grey TIFF writing through libtiff.
#include "tiff_write.hpp"

#include <tiffio.h>

#include <memory>
#include <vector>

namespace quev::mkref {

common::Status WriteTiff(const std::string& path, const core::GrayImage& img, int bits) {
  if (bits != 8 && bits != 16) return common::Fail(common::Errorf("write {}: {} bits per sample", path, bits));
  std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "w"), TIFFClose);
  if (!tif) return common::Fail(common::Errorf("write {}: cannot create the file", path));
  TIFF* t = tif.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(img.Width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(img.Height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bits));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(1));
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  std::vector<uint16_t> wide(bits == 16 ? static_cast<size_t>(img.Width) : 0);
  for (int64_t y = 0; y < img.Height; ++y) {
    const uint8_t* row = img.Data.data() + y * img.Width;
    void* buf = const_cast<uint8_t*>(row);
    if (bits == 16) {
      for (int64_t x = 0; x < img.Width; ++x) wide[static_cast<size_t>(x)] = static_cast<uint16_t>(row[x] * 257);
      buf = wide.data();
    }
    if (TIFFWriteScanline(t, buf, static_cast<uint32_t>(y), 0) < 0) {
      return common::Fail(common::Errorf("write {}: row {} failed", path, y));
    }
  }
  if (!TIFFFlush(t)) return common::Fail(common::Errorf("write {}: flush failed", path));
  return {};
}

}  // namespace quev::mkref
