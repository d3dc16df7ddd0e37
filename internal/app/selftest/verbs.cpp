// The message forms of the self-test checks.
#include "app/selftest/verbs.hpp"

#include "common/format.hpp"

namespace quev::app::selftest {

std::string g(double v) { return common::FormatReal(v); }

std::string record(std::initializer_list<std::pair<std::string_view, std::string>> fields) {
  std::string s = "{";
  bool first = true;
  for (const auto& [name, value] : fields) {
    if (!first) s += ' ';
    first = false;
    s += name;
    s += ':';
    s += value;
  }
  return s + "}";
}

std::string list(const std::vector<std::string>& elems) {
  std::string s = "[";
  for (size_t i = 0; i < elems.size(); ++i) {
    if (i > 0) s += ' ';
    s += elems[i];
  }
  return s + "]";
}

std::string bytes(std::span<const uint8_t> b) {
  std::vector<std::string> elems;
  elems.reserve(b.size());
  for (uint8_t v : b) elems.push_back(std::to_string(v));
  return list(elems);
}

std::string plusV(const core::AlignPose& p) {
  return record({{"ShiftX", g(p.ShiftX)}, {"ShiftY", g(p.ShiftY)}, {"ThetaDeg", g(p.ThetaDeg)}, {"Scale", g(p.Scale)}});
}

std::string plusV(const core::AlignVerdictReason& r) { return record({{"Code", r.Code}, {"Message", r.Message}}); }

std::string plusV(const align::roiNote& n) { return record({{"level", n.level}, {"text", n.text}}); }

}  // namespace quev::app::selftest
