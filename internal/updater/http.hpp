// The HTTP(S) client every update request goes through.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/context.hpp"
#include "common/error.hpp"

namespace quev::updater {

// Only http and https, certificates verified, at most 10 redirects followed (never from https to
// http), proxies from the usual environment variables, and one time limit over the whole
// exchange: connecting, redirects and the answer's body. Holds no connection; safe to share
// between threads.
class HttpClient {
 public:
  static constexpr std::chrono::milliseconds kDefaultLimit{60'000};
  static constexpr long kMaxRedirects = 10;
  static constexpr size_t kChunkBytes = size_t{256} << 10;

  // ca_file, when given, replaces the system's certificate authorities (a private service).
  explicit HttpClient(std::chrono::milliseconds limit = kDefaultLimit, std::string ca_file = {})
      : limit_(limit), ca_file_(std::move(ca_file)) {}
  std::chrono::milliseconds Limit() const { return limit_; }

  struct Request {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  // Called with the final answer's status, then with each piece of its body (at most kChunkBytes);
  // returning false ends the exchange there without a failure.
  struct Sink {
    std::function<bool(int status)> status;
    std::function<bool(const char* data, size_t size)> body;
  };
  // A broken exchange; after_status tells whether the final answer's status had arrived.
  struct Failure {
    bool after_status = false;
    int status = 0;
    common::Error cause;
  };

  // The final answer's status once the body has ended or the sink stopped it.
  std::expected<int, Failure> Get(const common::Context& ctx, const Request& req, const Sink& sink) const;

 private:
  std::chrono::milliseconds limit_;
  std::string ca_file_;
};

}  // namespace quev::updater
