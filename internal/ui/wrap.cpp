// Greedy line filling over the break opportunities of mixed CJK and Latin text.
#include "ui/wrap.hpp"

#include <cfloat>
#include <vector>

#include "common/utf8.hpp"
#include "imgui.h"

namespace quev::ui {
namespace {

bool isCJK(char32_t c) {
  return (c >= 0x1100 && c <= 0x11ff) ||   // Hangul jamo
         (c >= 0x2e80 && c <= 0x9fff) ||   // radicals, CJK punctuation, kana, ideographs
         (c >= 0xac00 && c <= 0xd7af) ||   // Hangul syllables
         (c >= 0xf900 && c <= 0xfaff) ||   // compatibility ideographs
         (c >= 0xff00 && c <= 0xffef) ||   // full-width forms
         (c >= 0x20000 && c <= 0x3ffff);  // supplementary ideographs
}

// May not start a line.
bool isCloser(char32_t c) {
  static constexpr std::u32string_view kClosers = U"，。、；：！？）」』》〉】〕…·,.;:!?)]}%";
  return kClosers.find(c) != std::u32string_view::npos;
}

// May not end a line.
bool isOpener(char32_t c) {
  static constexpr std::u32string_view kOpeners = U"（「『《〈【〔([{";
  return kOpeners.find(c) != std::u32string_view::npos;
}

struct Rune {
  char32_t c;
  size_t at, len;
};

}  // namespace

std::string WrapText(const ImFont* font, float size, std::string_view text, float width) {
  std::vector<Rune> runes;
  for (size_t i = 0; i < text.size();) {
    auto [c, n] = common::DecodeRune(text.substr(i));
    if (n == 0) n = 1;
    runes.push_back({c, i, n});
    i += n;
  }
  auto measure = [&](size_t b, size_t e) {
    if (b >= e) return 0.0f;
    return font->CalcTextSizeA(size, FLT_MAX, 0, text.data() + b, text.data() + e).x;
  };
  // A break may come before rune i.
  auto breakBefore = [&](size_t i) {
    const char32_t prev = runes[i - 1].c, cur = runes[i].c;
    if (cur == ' ' || isCloser(cur) || isOpener(prev)) return false;
    return prev == ' ' || isCJK(prev) || isCJK(cur);
  };

  std::string out;
  size_t lineStart = 0;  // byte offset of the current line's first rune
  size_t lastBreak = 0;  // byte offset of the last break opportunity on the line, 0: none
  auto trimEnd = [&](size_t e) {
    while (e > lineStart && text[e - 1] == ' ') --e;
    return e;
  };
  auto emit = [&](size_t e) {
    out.append(text.substr(lineStart, trimEnd(e) - lineStart));
    out.push_back('\n');
  };
  for (size_t i = 0; i < runes.size(); ++i) {
    const Rune& r = runes[i];
    if (r.c == '\n') {
      out.append(text.substr(lineStart, r.at - lineStart));
      out.push_back('\n');
      lineStart = r.at + 1;
      lastBreak = 0;
      continue;
    }
    if (r.at > lineStart && breakBefore(i)) lastBreak = r.at;
    if (r.c == ' ') continue;  // trailing spaces never overflow a line
    const size_t end = r.at + r.len;
    if (measure(lineStart, end) <= width || lastBreak <= lineStart) continue;
    emit(lastBreak);
    lineStart = lastBreak;
    while (lineStart < text.size() && text[lineStart] == ' ') ++lineStart;
    lastBreak = 0;
  }
  out.append(text.substr(lineStart));
  return out;
}

}  // namespace quev::ui
