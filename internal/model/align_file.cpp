// Reading alignment boxes with fixed patterns: the machine's files are not always well-formed XML.
#include "model/align_file.hpp"

#include <re2/re2.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace quev::model {
namespace {

struct Patterns {
  RE2 unit{R"re((?is)<Unit\b[^>]*>(.*?)</Unit>)re"};
  RE2 param{R"re((?i)<Param\b([^>]*)/?>)re"};
  RE2 type{R"re((?i)Type="(\d+)")re"};
  RE2 id{R"re((?i)ID="(\d+)")re"};
  RE2 left{R"re((?i)Left="(-?\d+)")re"};
  RE2 top{R"re((?i)Top="(-?\d+)")re"};
  RE2 right{R"re((?i)Right="(-?\d+)")re"};
  RE2 bottom{R"re((?i)Bottom="(-?\d+)")re"};
};

const Patterns& Compiled() {
  static const Patterns p;
  return p;
}

std::optional<re2::StringPiece> First(const re2::StringPiece& text, const RE2& re) {
  re2::StringPiece group;
  if (!RE2::PartialMatch(text, re, &group)) return std::nullopt;
  return group;
}

std::optional<int64_t> Integer(const re2::StringPiece& text, const RE2& re) {
  auto g = First(text, re);
  if (!g) return std::nullopt;
  int64_t v = 0;
  auto [end, ec] = std::from_chars(g->data(), g->data() + g->size(), v);
  if (ec != std::errc() || end != g->data() + g->size()) return std::nullopt;  // out of range
  return v;
}

}  // namespace

std::vector<core::AlignRoi> ParseAlignSpec(std::string_view text) {
  const Patterns& p = Compiled();
  std::vector<core::AlignRoi> out;
  re2::StringPiece unit;
  if (!RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), p.unit, &unit)) return out;
  re2::StringPiece attrs;
  while (RE2::FindAndConsume(&unit, p.param, &attrs)) {
    auto type = First(attrs, p.type);
    if (!type || *type != "0") continue;
    auto id = First(attrs, p.id);
    auto left = Integer(attrs, p.left), top = Integer(attrs, p.top);
    auto right = Integer(attrs, p.right), bottom = Integer(attrs, p.bottom);
    if (!id || !left || !top || !right || !bottom) continue;
    int64_t w = 0, h = 0;
    if (__builtin_sub_overflow(*right, *left, &w) || __builtin_sub_overflow(*bottom, *top, &h)) continue;
    if (w <= 0 || h <= 0) continue;
    // Appended, not joined with a literal in front: GCC 12 takes that for an overlapping copy (-Wrestrict).
    out.push_back(core::AlignRoi{std::string("P").append(id->data(), id->size()), static_cast<double>(*left),
                                 static_cast<double>(*top), static_cast<double>(w), static_cast<double>(h)});
  }
  return out;
}

}  // namespace quev::model
