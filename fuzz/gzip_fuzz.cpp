// Feeds arbitrary bytes to the gzip decompressor.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/gzip_decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kLimit = size_t{16} << 20;
  std::string out;
  std::string err = quev::common::detail::GunzipInto(std::string_view(reinterpret_cast<const char*>(data), size), kLimit, out);
  if (err.empty() && out.size() > kLimit) __builtin_trap();
  return 0;
}
