// The scenario XML file: plain and gzip-compressed forms, its reader, writer and validation.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "snap/scenario.hpp"
#include "snap/scenario_values.hpp"

namespace quev::snap {

inline constexpr std::string_view kScenarioFormat = "quev-scenario";
inline constexpr std::string_view kScenarioFile = "scenario.xml";
// Description and scenario files (and their decompressed text) above this size are refused.
inline constexpr size_t kMaxDescriptionBytes = size_t{64} << 20;
// Documents with more than twice this many tags (each element has a start and an end tag) are
// refused before they are parsed: a parsed element costs far more memory than its text.
inline constexpr size_t kMaxXmlElements = size_t{1} << 20;

// The plain form: declaration line, two-space indentation, final line break.
common::Result<std::string> MarshalScenario(const Scenario& s);
// Plain or gzip-compressed bytes; the result is validated.
common::Result<Scenario> UnmarshalScenario(std::string_view data);
// A name ending in ".gz" (any letter case) gets the compressed form.
common::Status WriteScenario(const std::filesystem::path& path, const Scenario& s);
// A folder means its "scenario.xml".
common::Result<Scenario> ReadScenario(const std::filesystem::path& path);

// The first failing check; a null scenario fails too.
common::Status ValidateScenario(const Scenario* s);

namespace detail {
// The compressed form's element tree, without declaration or blanks.
common::Result<std::string> MarshalScenarioCompact(const Scenario& s);
}  // namespace detail

}  // namespace quev::snap
