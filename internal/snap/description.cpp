// The gzip unwrap, message prefixes and folder resolution of description files.
#include "snap/description.hpp"

#include <system_error>
#include <utility>

#include "common/gzip.hpp"
#include "snap/scenario_xml.hpp"

namespace quev::snap::detail {

namespace fs = std::filesystem;

std::string WithoutPrefix(const std::string& msg, std::string_view prefix) {
  return msg.starts_with(prefix) ? msg.substr(prefix.size()) : msg;
}

common::Status Inflate(std::string_view& data, std::string& storage) {
  if (!common::IsGzip(data)) return {};
  auto z = common::Gunzip(data, kMaxDescriptionBytes);
  if (!z) {
    return common::Fail(common::Wrapf(z.error(), "snap: gzip: {}", WithoutPrefix(z.error().Message(), "gzip: ")));
  }
  storage = std::move(*z);
  data = storage;
  return {};
}

common::Result<DescriptionPath> ResolveDescription(const fs::path& path, std::initializer_list<std::string_view> names) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec) return common::Fail(common::SystemError("stat", path.string(), ec.value()));
  if (!fs::is_directory(st)) {
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    return DescriptionPath{path, std::move(folder)};
  }
  for (std::string_view name : names) {
    if (fs::exists(path / name, ec)) return DescriptionPath{path / name, path};
  }
  return DescriptionPath{path / *names.begin(), path};
}

}  // namespace quev::snap::detail
