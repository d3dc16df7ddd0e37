// gzip compression and decompression through zlib.
#include "common/gzip.hpp"

#include <zlib.h>

#include <climits>

#include "common/gzip_decode.hpp"

namespace quev::common {

bool IsGzip(std::string_view data) {
  return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1f && static_cast<unsigned char>(data[1]) == 0x8b;
}

Result<std::string> Gzip(std::string_view data, int level) {
  if (level < 1 || level > 9) return Fail(Errorf("gzip: bad compression level {}", level));
  if (data.size() > UINT_MAX / 2) return Fail(Error("gzip: input too large"));
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return Fail(Error("gzip: cannot start compressor"));
  }
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  size_t n = out.size() - z.avail_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return Fail(Error("gzip: compression failed"));
  out.resize(n);
  return out;
}

Result<std::string> Gunzip(std::string_view data, size_t max_bytes) {
  std::string out;
  std::string err = detail::GunzipInto(data, max_bytes, out);
  if (!err.empty()) return Fail(Error(std::move(err)));
  return out;
}

}  // namespace quev::common
