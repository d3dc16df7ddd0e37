// Text lookup by key in the current language, with named placeholders.
#pragma once

#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/format.hpp"

namespace quev::app {

// "zh" (the default and fall-back), "en" or "ko".
using Lang = std::string;

inline constexpr std::string_view kLangZh = "zh";
inline constexpr std::string_view kLangEn = "en";
inline constexpr std::string_view kLangKo = "ko";

// One feature area's texts of one language: key, text.
using TextTable = std::vector<std::pair<std::string_view, std::string_view>>;

struct LanguageChoice {
  std::string_view Code;
  std::string_view Name;  // shown as it stands, never translated
};
// The View menu's languages, in menu order.
inline constexpr LanguageChoice languageChoices[] = {{"zh", "中文"}, {"en", "English"}, {"ko", "한국어"}};

// One argument of T: a text stays as it is, numbers and booleans get their plain form; a
// name that is not a text counts as the empty name.
struct TArg {
  std::string text;
  bool isText = false;

  TArg(const char* s) : text(s ? s : ""), isText(true) {}
  TArg(std::string_view s) : text(s), isText(true) {}
  TArg(const std::string& s) : text(s), isText(true) {}
  TArg(bool b) : text(b ? "true" : "false") {}
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
  TArg(I v) : text(std::to_string(v)) {}
  template <std::floating_point F>
  TArg(F v) : text(std::same_as<F, float> ? common::FormatReal32(static_cast<float>(v))
                                          : common::FormatReal(static_cast<double>(v))) {}
};

// Fills the placeholders of a looked-up text.
std::string Lookup(std::string_view key, std::span<const TArg> args);

// The text of key in the current language, else in Chinese, else the key itself; args are
// name and value pairs applied in order (a last unpaired argument is ignored).
template <class... A>
std::string T(std::string_view key, const A&... args) {
  if constexpr (sizeof...(A) == 0) {
    return Lookup(key, {});
  } else {
    const TArg list[] = {TArg(args)...};
    return Lookup(key, list);
  }
}

// Makes l the current language when the tables hold it; otherwise nothing changes.
void SetLang(std::string_view l);
const Lang& CurrentLang();

// "en" and "ko" in any case; everything else is Chinese.
Lang ParseLang(std::string_view text);

// Merges one table per language into the text tables, replacing earlier texts of a key.
// Start-up only, before any other thread exists.
void Messages(const TextTable& zh, const TextTable& en, const TextTable& ko);

// Empties the text tables (three empty languages) and makes Chinese current again.
void ResetTexts();

// Every text of every language, for building the font's glyph ranges.
std::vector<std::string> AllTexts();

}  // namespace quev::app
