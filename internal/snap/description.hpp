// What the capture description and scenario readers share: the gzip unwrap, message prefixes and
// the file a folder stands for.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace quev::snap::detail {

// msg without a leading prefix, when it has one.
std::string WithoutPrefix(const std::string& msg, std::string_view prefix);

// When data is gzip-compressed, inflates it into storage (at most kMaxDescriptionBytes) and points
// data there; a failure reads "snap: gzip: ...".
common::Status Inflate(std::string_view& data, std::string& storage);

struct DescriptionPath {
  std::filesystem::path File;
  std::filesystem::path Folder;  // the folder the description's images are found in
};

// A folder stands for the first of names that exists in it, or the first name when none does;
// anything else is the file itself.
common::Result<DescriptionPath> ResolveDescription(const std::filesystem::path& path,
                                                   std::initializer_list<std::string_view> names);

}  // namespace quev::snap::detail
