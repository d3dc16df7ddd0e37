// The message forms of the self-test checks: records with field names, lists, byte lists and
// the shortest real, as the recorded failure texts print them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/align/align_panel.hpp"
#include "core/diagnose.hpp"
#include "core/verdict.hpp"

namespace quev::app::selftest {

// The shortest text that reads back as the same number ("%g").
std::string g(double v);
// A record with its field names: "{A:1 B:x}" (values already formatted).
std::string record(std::initializer_list<std::pair<std::string_view, std::string>> fields);
// Formatted elements in square brackets, separated by blanks: "[a b]".
std::string list(const std::vector<std::string>& elems);
// A byte list as decimal numbers: "[1 2 3 255]".
std::string bytes(std::span<const uint8_t> b);

// "%+v" of the records the checks print, and of lists of them.
std::string plusV(const core::AlignPose& p);
std::string plusV(const core::AlignVerdictReason& r);
std::string plusV(const align::roiNote& n);
template <typename T>
std::string plusV(const std::vector<T>& v) {
  std::vector<std::string> elems;
  elems.reserve(v.size());
  for (const T& e : v) elems.push_back(plusV(e));
  return list(elems);
}

}  // namespace quev::app::selftest
