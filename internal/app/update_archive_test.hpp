// Zip archives and folder snapshots for the update install tests.
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quev::app::testing {

namespace fs = std::filesystem;

// One archive entry; the mode goes into the Unix external attributes, so its type bits make
// folders, links and pipes.
struct zipEntry {
  std::string name;
  std::string data;
  uint32_t mode = S_IFREG | 0644;
};

// Writes the archive; stored entries keep their bytes as they are, for tests that spoil them.
inline bool writeZip(const fs::path& out, const std::vector<zipEntry>& entries, bool store = false) {
  int err = 0;
  zip_t* za = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (za == nullptr) return false;
  for (const auto& e : entries) {
    zip_int64_t idx;
    if ((e.mode & S_IFMT) == S_IFDIR) {
      idx = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
      idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW);
      if (idx < 0) zip_source_free(src);
    }
    if (idx < 0 || zip_file_set_external_attributes(za, idx, 0, ZIP_OPSYS_UNIX, e.mode << 16) != 0) {
      zip_discard(za);
      return false;
    }
    if (store) zip_set_file_compression(za, idx, ZIP_CM_STORE, 0);
  }
  return zip_close(za) == 0;
}

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void spit(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

// Every entry under dir: a file's content, "<folder>" for a folder.
inline std::map<std::string, std::string> tree(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string rel = it->path().lexically_relative(dir).string();
    out[rel] = it->is_directory() ? "<folder>" : slurp(it->path());
  }
  return out;
}

}  // namespace quev::app::testing
