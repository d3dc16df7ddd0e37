// The text tables, the current language and placeholder filling.
#include "app/text.hpp"

#include "ui/fonts.hpp"

#include <map>
#include <unordered_map>

#include "common/utf8.hpp"
#include "ui/tables.hpp"

namespace quev::app {
namespace {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using Table = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

struct Texts {
  std::map<std::string, Table, std::less<>> tables;
  Lang current{kLangZh};
  const Table* currentTable = nullptr;
  const Table* zhTable = nullptr;

  Texts() { Reset(); }
  void Reset() {
    tables.clear();
    for (auto l : {kLangZh, kLangEn, kLangKo}) tables[std::string(l)];
    current = std::string(kLangZh);
    Bind();
  }
  void Bind() {
    currentTable = &tables.find(current)->second;
    zhTable = &tables.find(kLangZh)->second;
  }
};

Texts& State() {
  static Texts texts;
  return texts;
}

// Replaces every occurrence of from; replaced text is not searched again.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  size_t pos = s.find(from);
  if (pos == std::string::npos) return;
  std::string out;
  out.reserve(s.size() + to.size());
  size_t last = 0;
  for (; pos != std::string::npos; pos = s.find(from, last)) {
    out.append(s, last, pos - last);
    out.append(to);
    last = pos + from.size();
  }
  out.append(s, last, std::string::npos);
  s = std::move(out);
}

}  // namespace

std::string Lookup(std::string_view key, std::span<const TArg> args) {
  const Texts& t = State();
  std::string text;
  if (auto it = t.currentTable->find(key); it != t.currentTable->end()) {
    text = it->second;
  } else if (auto zh = t.zhTable->find(key); zh != t.zhTable->end()) {
    text = zh->second;
  } else {
    text = key;
  }
  std::string placeholder;
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    // A character, not assign("{"): GCC 12 takes that for an overlapping copy (-Wrestrict).
    placeholder.clear();
    placeholder.push_back('{');
    if (args[i].isText) placeholder.append(args[i].text);
    placeholder.push_back('}');
    ReplaceAll(text, placeholder, args[i + 1].text);
  }
  if (args.size() >= 2) ui::noteGlyphs(text);  // the values (names, paths) come from outside the tables
  return text;
}

void SetLang(std::string_view l) {
  Texts& t = State();
  if (t.tables.find(l) == t.tables.end()) return;
  t.current = std::string(l);
  t.Bind();
  ui::SetTableLang(t.current);  // report tables measure their widths per language
}

const Lang& CurrentLang() { return State().current; }

Lang ParseLang(std::string_view text) {
  const std::string l = common::ToLower(text);
  if (l == kLangEn || l == kLangKo) return l;
  return std::string(kLangZh);
}

void Messages(const TextTable& zh, const TextTable& en, const TextTable& ko) {
  Texts& t = State();
  const std::pair<std::string_view, const TextTable*> langs[] = {{kLangZh, &zh}, {kLangEn, &en}, {kLangKo, &ko}};
  for (const auto& [lang, table] : langs) {
    Table& dst = t.tables.find(lang)->second;
    for (const auto& [key, text] : *table) dst.insert_or_assign(std::string(key), std::string(text));
  }
  t.Bind();
}

void ResetTexts() {
  State().Reset();
  ui::SetTableLang(State().current);
}

std::vector<std::string> AllTexts() {
  std::vector<std::string> out;
  for (const auto& [lang, table] : State().tables)
    for (const auto& [key, text] : table) out.push_back(text);
  return out;
}

}  // namespace quev::app
