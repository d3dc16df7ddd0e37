// Scenario files on disk: the form follows the name, a folder means its "scenario.xml".
#include "snap/scenario_xml.hpp"

#include "common/fsio.hpp"
#include "common/gzip.hpp"
#include "common/utf8.hpp"
#include "snap/atomic.hpp"
#include "snap/description.hpp"

namespace quev::snap {

using common::Fail;
using common::Status;

Status WriteScenario(const std::filesystem::path& path, const Scenario& s) {
  if (auto st = ValidateScenario(&s); !st) return st;
  std::string bytes;
  if (common::ToLower(path.string()).ends_with(".gz")) {
    auto compact = detail::MarshalScenarioCompact(s);
    if (!compact) return Fail(compact.error());
    auto z = common::Gzip(*compact, 9);
    if (!z) return Fail(z.error());
    bytes = std::move(*z);
  } else {
    auto plain = MarshalScenario(s);
    if (!plain) return Fail(plain.error());
    bytes = std::move(*plain);
  }
  return WriteFileAtomic(path, bytes);
}

common::Result<Scenario> ReadScenario(const std::filesystem::path& path) {
  auto where = detail::ResolveDescription(path, {kScenarioFile});
  if (!where) return Fail(where.error());
  auto bytes = common::ReadFile(where->File, kMaxDescriptionBytes);
  if (!bytes) return Fail(bytes.error());
  return UnmarshalScenario(*bytes);
}

}  // namespace quev::snap
