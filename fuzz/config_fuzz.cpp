// Feeds arbitrary text to the configuration reader; whatever it accepts must survive a write
// and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/utf8.hpp"
#include "config/text.hpp"

namespace {

bool AllValid(const quev::config::Config& c) {
  using quev::common::ValidUtf8;
  if (!ValidUtf8(c.Active) || !ValidUtf8(c.Theme) || !ValidUtf8(c.Lang) || !ValidUtf8(c.StartProfile)) return false;
  for (const auto& m : c.Machines) {
    for (const auto* f : {&m.Name, &m.Address, &m.FM1, &m.FM2, &m.BM}) {
      if (!ValidUtf8(*f)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quev::config::Config cfg;
  std::string err = quev::config::detail::ParseText(std::string_view(reinterpret_cast<const char*>(data), size), cfg);
  if (!err.empty()) {
    if (!err.starts_with("line ")) __builtin_trap();
    return 0;
  }
  // Invalid UTF-8 in an escaped value is written as U+FFFD, so only valid text must round-trip.
  if (!AllValid(cfg)) return 0;
  quev::config::Config back;
  if (!quev::config::detail::ParseText(quev::config::Marshal(cfg), back).empty()) __builtin_trap();
  if (!(back == cfg)) __builtin_trap();
  return 0;
}
