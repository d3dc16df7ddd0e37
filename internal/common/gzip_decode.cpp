// gzip decompression with plain string errors; several concatenated members read as one stream.
#include "common/gzip_decode.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace quev::common::detail {
namespace {

struct InflateEnd {
  void operator()(z_stream* z) const { inflateEnd(z); }
};

constexpr size_t kChunk = size_t{64} << 10;

}  // namespace

std::string GunzipInto(std::string_view in, size_t max_bytes, std::string& out) {
  out.clear();
  if (in.empty()) return "gzip: empty input";
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return "gzip: cannot start decompressor";
  std::unique_ptr<z_stream, InflateEnd> guard(&z);
  const size_t cap = max_bytes == SIZE_MAX ? SIZE_MAX : max_bytes + 1;
  size_t pos = 0;
  size_t used = 0;
  // Output grows as data arrives, so a small stream cannot claim a large allocation.
  while (true) {
    size_t avail_in = std::min<size_t>(in.size() - pos, UINT_MAX);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + pos));
    z.avail_in = static_cast<uInt>(avail_in);
    if (out.size() - used < kChunk && out.size() < cap) {
      out.resize(std::min(cap, std::max(out.size() * 2, used + kChunk)));
    }
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - used, UINT_MAX));
    const size_t out_before = z.avail_out;
    int rc = inflate(&z, Z_NO_FLUSH);
    pos += avail_in - z.avail_in;
    used += out_before - z.avail_out;
    if (used > max_bytes) return "gzip: decompressed data exceeds " + std::to_string(max_bytes) + " bytes";
    if (rc == Z_STREAM_END) {
      if (pos == in.size()) break;
      // Another member follows; anything that is not one fails as a bad header.
      if (inflateReset(&z) != Z_OK) return "gzip: cannot restart decompressor";
      continue;
    }
    if (rc == Z_DATA_ERROR) {
      std::string msg = z.msg ? z.msg : "corrupt data";
      if (msg == "incorrect header check" || msg == "unknown compression method") return "gzip: invalid header";
      return "gzip: " + msg;
    }
    if (rc == Z_MEM_ERROR) return "gzip: out of memory";
    if (rc == Z_BUF_ERROR || (rc == Z_OK && pos == in.size() && z.avail_out != 0)) {
      if (pos == in.size()) return "gzip: unexpected end of data";
      return "gzip: corrupt data";
    }
    if (rc != Z_OK) return "gzip: corrupt data";
  }
  out.resize(used);
  return "";
}

}  // namespace quev::common::detail
