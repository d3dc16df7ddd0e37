// The update client: asks the release service for the newest release and downloads its package.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/context.hpp"
#include "common/error.hpp"
#include "updater/http.hpp"
#include "updater/keys.hpp"
#include "updater/manifest.hpp"

namespace quev::updater {

inline constexpr common::Sentinel ErrNoUpdate{"no update available"};
// The bytes received cannot be the package the manifest describes.
inline constexpr common::Sentinel errPackageMismatch{"the package does not match the manifest"};

struct Config {
  std::string BaseURL;
  std::string App;
  std::string Platform;
  std::string Channel;  // empty: "stable"
  std::vector<std::string> Keys;
  std::optional<HttpClient> HTTP;  // none: a client with the default limit
};

// Called with the bytes held and the package size as a download grows.
using Progress = std::function<void(int64_t held, int64_t size)>;

class Client;
common::Result<Client> New(const Config& cfg);

// Made only by New and never changed afterwards: safe to share between threads.
class Client {
 public:
  // The newest release above current, or ErrNoUpdate.
  common::Result<Update> Check(const common::Context& ctx, int64_t current) const;

  // Stores the package of the release that Check verified at dst, growing dst + ".part" across
  // interruptions; dst takes its name only once size and SHA-256 match.
  common::Status Download(const common::Context& ctx, const Update& u, const std::filesystem::path& dst,
                          const Progress& progress = {}) const;

 private:
  friend common::Result<Client> New(const Config& cfg);
  Client(HttpClient hc) : hc_(hc) {}

  // Fetches the bytes after the n held in the open partial file; n follows what it holds.
  common::Status Fetch(const common::Context& ctx, const Manifest& m, const std::filesystem::path& part, int fd,
                       int64_t& n, const Progress& progress) const;

  std::string base_;
  std::string app_;
  std::string platform_;
  std::string channel_;
  std::vector<PublicKey> keys_;
  HttpClient hc_;
};

}  // namespace quev::updater
