// Command-line options shared by the console and window programs.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"

namespace quev::common {

// Returned by Parse when -h or -help was asked for and the set defines neither.
inline constexpr Sentinel ErrHelp{"help requested"};

// Parses a switch value: 1 t T TRUE true True 0 f F FALSE false False.
Result<bool> ParseSwitch(std::string_view s);
// Integers with an optional sign and a base prefix (0x, 0o, 0b, or a leading 0 for octal).
Result<int64_t> ParseSigned(std::string_view s);
// As ParseSigned, but refusing any sign.
Result<uint64_t> ParseUnsigned(std::string_view s);
// Decimal or hexadecimal reals, NaN and Inf in any case.
Result<double> ParseReal(std::string_view s);
// Durations such as 300ms, 2s, 1m30s, 1.5h, 10us or 10µs; "0" needs no unit.
Result<std::chrono::nanoseconds> ParseDuration(std::string_view s);
// The shortest duration text that ParseDuration reads back: "1m30s", "300ms", "0s".
std::string FormatDuration(std::chrono::nanoseconds d);

// A set of named options bound to the caller's variables. Options are written "-name" or
// "--name", with the value after "=" or as the next argument; a switch takes a value only
// after "=". Parsing stops at "--" and at the first argument that is not an option.
class FlagSet {
 public:
  explicit FlagSet(std::string name);

  // Each call sets the target to the default and binds it to the option.
  void Text(std::string& target, std::string name, std::string def, std::string help);
  void Switch(bool& target, std::string name, bool def, std::string help);
  void Signed(int64_t& target, std::string name, int64_t def, std::string help);
  void Unsigned(uint64_t& target, std::string name, uint64_t def, std::string help);
  void Real(double& target, std::string name, double def, std::string help);
  void Duration(std::chrono::nanoseconds& target, std::string name, std::chrono::nanoseconds def,
                std::string help);

  // Parses the arguments (without the program name). Errors are returned, never printed;
  // a help request returns ErrHelp.
  Status Parse(std::span<const std::string> args);

  // The arguments left after parsing stopped.
  const std::vector<std::string>& Rest() const { return rest_; }
  // True when the option was present on the command line, whatever its value.
  bool Given(std::string_view name) const;
  // The usage text: a title line, then every option with its help text and default.
  std::string Usage() const;
  const std::string& Name() const { return name_; }

 private:
  enum class Kind { kText, kSwitch, kSigned, kUnsigned, kReal, kDuration };
  struct Option {
    std::string name;
    std::string help;
    Kind kind;
    void* target;
    std::string def_text;
  };
  void Add(Option o);
  Option* Find(std::string_view name);
  static Status Set(const Option& o, std::string_view value);

  std::string name_;
  std::vector<Option> options_;
  std::set<std::string, std::less<>> given_;
  std::vector<std::string> rest_;
};

// Parses and applies the command-line rule: a help request prints the usage to err and gives
// exit code 0; any other error prints the error and the usage to err and gives 2. Returns no
// value when the program should go on.
std::optional<int> ParseCommandLine(FlagSet& set, std::span<const std::string> args, std::ostream& err);

}  // namespace quev::common
