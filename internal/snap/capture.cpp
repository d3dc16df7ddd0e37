// Capture description files.
#include "snap/capture.hpp"

#include "common/fsio.hpp"
#include "common/gzip.hpp"
#include "common/utf8.hpp"
#include "snap/atomic.hpp"
#include "snap/meta_json.hpp"
#include "snap/scenario.hpp"
#include "snap/scenario_xml.hpp"

namespace quev::snap {

namespace fs = std::filesystem;
using common::Fail;

namespace {

std::string WithoutPrefix(const std::string& msg, std::string_view prefix) {
  return msg.starts_with(prefix) ? msg.substr(prefix.size()) : msg;
}

}  // namespace

bool LooksLikeXML(std::string_view data) {
  size_t i = 0;
  while (i < data.size()) {
    if (data.substr(i).starts_with("\xef\xbb\xbf")) {
      i += 3;
    } else if (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r') {
      ++i;
    } else {
      break;
    }
  }
  return i < data.size() && data[i] == '<';
}

common::Result<std::string> Marshal(const Meta& m) {
  if (auto st = m.Validate(); !st) return Fail(st.error());
  return EncodeMeta(m, true);
}

common::Result<Meta> Unmarshal(std::string_view data) {
  std::string inflated;
  if (common::IsGzip(data)) {
    auto z = common::Gunzip(data, kMaxDescriptionBytes);
    if (!z) return Fail(common::Wrapf(z.error(), "snap: gzip: {}", WithoutPrefix(z.error().Message(), "gzip: ")));
    inflated = std::move(*z);
    data = inflated;
  }
  if (LooksLikeXML(data)) {
    auto s = UnmarshalScenario(data);
    if (!s) return Fail(s.error());
    return s->Meta();
  }
  auto m = DecodeMeta(data);
  if (!m) return Fail(common::Wrapf(m.error(), "snap: json: {}", WithoutPrefix(m.error().Message(), "json: ")));
  if (auto st = m->Validate(); !st) return Fail(st.error());
  return m;
}

common::Status WriteMeta(const fs::path& path, const Meta& m) {
  if (auto st = m.Validate(); !st) return st;
  const std::string name = path.string();
  const std::string lower = common::ToLower(name);
  if (lower.ends_with(".xml") || lower.ends_with(".xml.gz")) return WriteScenario(path, ScenarioFromMeta(m));
  std::string bytes;
  if (name.ends_with(".gz")) {
    auto compact = EncodeMeta(m, false);
    if (!compact) return Fail(compact.error());
    auto z = common::Gzip(*compact, 9);
    if (!z) return Fail(z.error());
    bytes = std::move(*z);
  } else {
    auto plain = Marshal(m);
    if (!plain) return Fail(plain.error());
    bytes = std::move(*plain);
  }
  return WriteFileAtomic(path, bytes);
}

common::Result<LoadedMeta> ReadMeta(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec) return Fail(common::SystemError("stat", path.string(), ec.value()));
  fs::path file;
  fs::path folder;
  if (fs::is_directory(st)) {
    folder = path;
    file = path / kMetaFile;
    // A compressed description in the folder is not looked for.
    if (!fs::exists(file, ec) && fs::exists(path / kScenarioFile, ec)) file = path / kScenarioFile;
  } else {
    file = path;
    folder = path.parent_path();
    if (folder.empty()) folder = ".";
  }
  auto bytes = common::ReadFile(file, kMaxDescriptionBytes);
  if (!bytes) return Fail(bytes.error());
  auto m = Unmarshal(*bytes);
  if (!m) return Fail(m.error());
  return LoadedMeta{std::move(*m), std::move(folder)};
}

}  // namespace quev::snap
