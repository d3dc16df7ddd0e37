// Command-line option parsing and the value readers behind it.
#include "common/flags.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "common/format.hpp"

namespace quev::common {
namespace {

constexpr uint64_t kTwo63 = uint64_t{1} << 63;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

bool LowerEquals(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Reads the magnitude of an integer without sign; the base comes from its prefix.
Result<uint64_t> ParseMagnitude(std::string_view s) {
  int base = 10;
  if (s.size() >= 2 && s[0] == '0') {
    char p = s[1];
    if (p == 'x' || p == 'X') {
      base = 16;
      s.remove_prefix(2);
    } else if (p == 'o' || p == 'O') {
      base = 8;
      s.remove_prefix(2);
    } else if (p == 'b' || p == 'B') {
      base = 2;
      s.remove_prefix(2);
    } else {
      base = 8;
      s.remove_prefix(1);
    }
  }
  if (s.empty()) return Fail(Error("not an integer"));
  uint64_t v = 0;
  bool overflow = false;
  for (char c : s) {
    int d = DigitValue(c);
    if (d >= base) return Fail(Error("not an integer"));
    if (v > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) {
      overflow = true;
    } else {
      v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
  }
  if (overflow) return Fail(Error("value out of range"));
  return v;
}

// Checks the real number syntax that strtod would otherwise stretch (spaces, "nan(...)").
bool RealSyntax(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  if (LowerEquals(s, "inf") || LowerEquals(s, "infinity") || LowerEquals(s, "nan")) return true;
  bool hex = s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  if (hex) s.remove_prefix(2);
  auto is_mant = [hex](char c) { return hex ? DigitValue(c) < 16 : IsDigit(c); };
  size_t i = 0, digits = 0;
  while (i < s.size() && is_mant(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_mant(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size()) {
    char e = s[i];
    bool exp_mark = hex ? (e == 'p' || e == 'P') : (e == 'e' || e == 'E');
    if (!exp_mark) return false;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

struct Unit {
  std::string_view name;
  uint64_t nanos;
};
constexpr Unit kUnits[] = {
    {"ns", 1},
    {"us", 1000},
    {"\u00b5s", 1000},  // micro sign
    {"\u03bcs", 1000},  // Greek mu
    {"ms", 1000000},
    {"s", 1000000000},
    {"m", 60ULL * 1000000000},
    {"h", 3600ULL * 1000000000},
};

std::string TrimFraction(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// value / unit with up to nine decimals, trailing zeros dropped.
std::string Scaled(uint64_t value, uint64_t unit) {
  uint64_t whole = value / unit, frac = value % unit;
  if (frac == 0) return std::to_string(whole);
  int digits = 0;
  for (uint64_t u = unit; u > 1; u /= 10) ++digits;
  std::string f = std::to_string(frac);
  f.insert(0, static_cast<size_t>(digits) - f.size(), '0');
  return TrimFraction(std::to_string(whole) + "." + f);
}

}  // namespace

Result<bool> ParseSwitch(std::string_view s) {
  for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (s == t) return true;
  }
  for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (s == f) return false;
  }
  return Fail(Error("not a switch value (1, t, true, 0, f or false)"));
}

Result<int64_t> ParseSigned(std::string_view s) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  auto mag = ParseMagnitude(s);
  if (!mag) return Fail(mag.error());
  if (neg) {
    if (*mag > kTwo63) return Fail(Error("value out of range"));
    return static_cast<int64_t>(0 - *mag);
  }
  if (*mag >= kTwo63) return Fail(Error("value out of range"));
  return static_cast<int64_t>(*mag);
}

Result<uint64_t> ParseUnsigned(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) return Fail(Error("an unsigned value takes no sign"));
  return ParseMagnitude(s);
}

Result<double> ParseReal(std::string_view s) {
  if (!RealSyntax(s)) return Fail(Error("not a number"));
  std::string text(s);
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return Fail(Error("not a number"));
  // Overflow is refused; a value too small to represent becomes (nearly) zero.
  if (errno == ERANGE && std::isinf(v)) return Fail(Error("value out of range"));
  return v;
}

Result<std::chrono::nanoseconds> ParseDuration(std::string_view s) {
  const std::string orig(s);
  auto bad = [&orig](std::string_view why) { return Fail(Errorf("{} duration {}", why, Quote(orig))); };
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s == "0") return std::chrono::nanoseconds(0);
  if (s.empty()) return bad("invalid");
  uint64_t total = 0;
  while (!s.empty()) {
    if (!(s[0] == '.' || IsDigit(s[0]))) return bad("invalid");
    uint64_t v = 0;
    size_t i = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      uint64_t d = static_cast<uint64_t>(s[i] - '0');
      if (v > (kTwo63 - d) / 10) return bad("out-of-range");
      v = v * 10 + d;
    }
    bool pre = i > 0;
    s.remove_prefix(i);
    uint64_t frac = 0;
    double scale = 1;
    bool post = false;
    if (!s.empty() && s[0] == '.') {
      s.remove_prefix(1);
      bool full = false;
      size_t j = 0;
      // Digits beyond what 63 bits hold add nothing measurable and are skipped.
      for (; j < s.size() && IsDigit(s[j]); ++j) {
        if (full) continue;
        uint64_t d = static_cast<uint64_t>(s[j] - '0');
        if (frac > (kTwo63 - 1 - d) / 10) {
          full = true;
          continue;
        }
        frac = frac * 10 + d;
        scale *= 10;
      }
      post = j > 0;
      s.remove_prefix(j);
    }
    if (!pre && !post) return bad("invalid");
    size_t u = 0;
    while (u < s.size() && s[u] != '.' && !IsDigit(s[u])) ++u;
    if (u == 0) return bad("missing unit in");
    std::string_view unit_name = s.substr(0, u);
    s.remove_prefix(u);
    uint64_t unit = 0;
    for (const auto& k : kUnits) {
      if (k.name == unit_name) unit = k.nanos;
    }
    if (unit == 0) return Fail(Errorf("unknown unit {} in duration {}", Quote(unit_name), Quote(orig)));
    if (v > kTwo63 / unit) return bad("out-of-range");
    v *= unit;
    if (frac > 0) {
      v += static_cast<uint64_t>(static_cast<double>(frac) * (static_cast<double>(unit) / scale));
      if (v > kTwo63) return bad("out-of-range");
    }
    total += v;
    if (total > kTwo63) return bad("out-of-range");
  }
  if (neg) return std::chrono::nanoseconds(static_cast<int64_t>(0 - total));
  if (total > kTwo63 - 1) return bad("out-of-range");
  return std::chrono::nanoseconds(static_cast<int64_t>(total));
}

std::string FormatDuration(std::chrono::nanoseconds d) {
  int64_t n = d.count();
  if (n == 0) return "0s";
  std::string sign = n < 0 ? "-" : "";
  uint64_t u = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  constexpr uint64_t kSec = 1000000000, kMin = 60 * kSec, kHour = 60 * kMin;
  if (u < 1000) return sign + std::to_string(u) + "ns";
  if (u < 1000000) return sign + Scaled(u, 1000) + "us";
  if (u < kSec) return sign + Scaled(u, 1000000) + "ms";
  std::string out = sign;
  if (u >= kHour) out += std::to_string(u / kHour) + "h";
  u %= kHour;
  if (u >= kMin) out += std::to_string(u / kMin) + "m";
  u %= kMin;
  if (u > 0) out += Scaled(u, kSec) + "s";
  return out;
}

FlagSet::FlagSet(std::string name) : name_(std::move(name)) {}

void FlagSet::Add(Option o) {
  if (Find(o.name) != nullptr) {
    // Defining an option twice is a programming error in the caller's table.
    std::fprintf(stderr, "%s: option -%s defined twice\n", name_.c_str(), o.name.c_str());
    std::abort();
  }
  options_.push_back(std::move(o));
}

FlagSet::Option* FlagSet::Find(std::string_view name) {
  for (auto& o : options_) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

void FlagSet::Text(std::string& target, std::string name, std::string def, std::string help) {
  target = def;
  Add({std::move(name), std::move(help), Kind::kText, &target, Quote(def)});
}

void FlagSet::Switch(bool& target, std::string name, bool def, std::string help) {
  target = def;
  Add({std::move(name), std::move(help), Kind::kSwitch, &target, def ? "true" : "false"});
}

void FlagSet::Signed(int64_t& target, std::string name, int64_t def, std::string help) {
  target = def;
  Add({std::move(name), std::move(help), Kind::kSigned, &target, std::to_string(def)});
}

void FlagSet::Unsigned(uint64_t& target, std::string name, uint64_t def, std::string help) {
  target = def;
  Add({std::move(name), std::move(help), Kind::kUnsigned, &target, std::to_string(def)});
}

void FlagSet::Real(double& target, std::string name, double def, std::string help) {
  target = def;
  Add({std::move(name), std::move(help), Kind::kReal, &target, FormatReal(def)});
}

void FlagSet::Duration(std::chrono::nanoseconds& target, std::string name, std::chrono::nanoseconds def,
                       std::string help) {
  target = def;
  Add({std::move(name), std::move(help), Kind::kDuration, &target, FormatDuration(def)});
}

Status FlagSet::Set(const Option& o, std::string_view value) {
  auto store = [](auto r, auto* target) -> Status {
    if (!r) return Fail(r.error());
    *target = *r;
    return {};
  };
  switch (o.kind) {
    case Kind::kText:
      *static_cast<std::string*>(o.target) = std::string(value);
      return {};
    case Kind::kSwitch:
      return store(ParseSwitch(value), static_cast<bool*>(o.target));
    case Kind::kSigned:
      return store(ParseSigned(value), static_cast<int64_t*>(o.target));
    case Kind::kUnsigned:
      return store(ParseUnsigned(value), static_cast<uint64_t*>(o.target));
    case Kind::kReal:
      return store(ParseReal(value), static_cast<double*>(o.target));
    case Kind::kDuration:
      return store(ParseDuration(value), static_cast<std::chrono::nanoseconds*>(o.target));
  }
  return {};
}

Status FlagSet::Parse(std::span<const std::string> args) {
  rest_.clear();
  size_t i = 0;
  while (i < args.size()) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;
    size_t minuses = 1;
    if (arg[1] == '-') {
      minuses = 2;
      if (arg.size() == 2) {
        ++i;
        break;
      }
    }
    std::string_view name = std::string_view(arg).substr(minuses);
    if (name.empty() || name[0] == '-' || name[0] == '=') return Fail(Errorf("bad option syntax: {}", arg));
    ++i;
    bool has_value = false;
    std::string_view value;
    if (size_t eq = name.find('='); eq != std::string_view::npos) {
      has_value = true;
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    Option* o = Find(name);
    if (o == nullptr) {
      if (name == "h" || name == "help") return Fail(Error(ErrHelp));
      return Fail(Errorf("unknown option -{}", name));
    }
    if (o->kind == Kind::kSwitch) {
      // A switch never takes the next argument: "-b false" is -b followed by an argument.
      if (!has_value) value = "true";
    } else if (!has_value) {
      if (i >= args.size()) return Fail(Errorf("option -{} needs a value", name));
      value = args[i++];
    }
    if (auto st = Set(*o, value); !st) {
      return Fail(Errorf("invalid value {} for -{}: {}", Quote(value), name, st.error()));
    }
    given_.emplace(name);
  }
  rest_.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return {};
}

bool FlagSet::Given(std::string_view name) const { return given_.find(name) != given_.end(); }

std::string FlagSet::Usage() const {
  std::string out = fmt::format("usage: {} [options]\n", name_);
  for (const auto& o : options_) {
    std::string_view type;
    switch (o.kind) {
      case Kind::kText: type = " text"; break;
      case Kind::kSwitch: type = ""; break;
      case Kind::kSigned: type = " integer"; break;
      case Kind::kUnsigned: type = " unsigned"; break;
      case Kind::kReal: type = " real"; break;
      case Kind::kDuration: type = " duration"; break;
    }
    // A help text that explains its own default gets no second one.
    if (o.help.find("(default") != std::string::npos || o.help.find("default:") != std::string::npos)
      out += fmt::format("  -{}{}\n      {}\n", o.name, type, o.help);
    else
      out += fmt::format("  -{}{}\n      {} (default {})\n", o.name, type, o.help, o.def_text);
  }
  return out;
}

std::optional<int> ParseCommandLine(FlagSet& set, std::span<const std::string> args, std::ostream& err) {
  auto st = set.Parse(args);
  if (st) return std::nullopt;
  if (st.error().Is(ErrHelp)) {
    err << set.Usage();
    return 0;
  }
  err << st.error().Message() << '\n' << set.Usage();
  return 2;
}

}  // namespace quev::common
