// Capture description files: the stored forms, writing by target name and reading a folder or file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "snap/meta.hpp"

namespace quev::snap {

inline constexpr std::string_view kMetaFile = "snap.json";

// Validated, indented JSON with a final line break.
common::Result<std::string> Marshal(const Meta& m);
// gzip (by its magic), scenario XML (by its first character) or JSON; the result is validated.
common::Result<Meta> Unmarshal(std::string_view data);
// True when the text after byte-order marks and blanks begins with "<".
bool LooksLikeXML(std::string_view data);

// ".xml" or ".xml.gz" in any letter case: a scenario file; ".gz" as written: compact JSON in
// gzip; anything else: indented JSON. Validates first; writes atomically.
common::Status WriteMeta(const std::filesystem::path& path, const Meta& m);

struct LoadedMeta {
  snap::Meta Meta;
  std::filesystem::path Folder;  // where the images of the description lie
};

// A folder is read through its "snap.json", else its "scenario.xml"; a file is read as given.
common::Result<LoadedMeta> ReadMeta(const std::filesystem::path& path);

}  // namespace quev::snap
