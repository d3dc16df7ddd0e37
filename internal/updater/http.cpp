// HTTP(S) exchanges through libcurl, streamed into the caller's sink.
#include "updater/http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "common/utf8.hpp"

namespace quev::updater {
namespace {

void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  CURL* curl = nullptr;
  const HttpClient::Sink* sink = nullptr;
  bool has_location = false;  // in the answer whose headers are arriving
  bool final_seen = false;
  int status = 0;
  bool stopped = false;  // the sink ended the exchange
  std::optional<common::Error> ctx_error;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * count;
  if (t->final_seen) return len;  // trailers
  std::string_view line(data, len);
  if (line.starts_with("HTTP/")) {
    t->has_location = false;
  } else if (line.size() >= 9 && common::EqualFold(line.substr(0, 9), "location:")) {
    t->has_location = true;
  } else if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
    // Interim answers and redirects that will be followed are not the final answer.
    if (code >= 100 && code < 200) return len;
    if (code >= 300 && code < 400 && code != 304 && t->has_location) return len;
    t->final_seen = true;
    t->status = static_cast<int>(code);
    if (!t->sink->status(t->status)) {
      t->stopped = true;
      return 0;
    }
  }
  return len;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * count;
  if (!t->final_seen || len == 0) return len;
  if (!t->sink->body(data, len)) {
    t->stopped = true;
    return 0;
  }
  return len;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

// Runs the transfer, waking at once when the caller stops it; gives curl's result, or nothing
// when the context ended first.
std::optional<CURLcode> Run(CURL* c, const common::Context& ctx, std::optional<common::Error>& ended) {
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), c) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  std::stop_callback wake(ctx.StopToken(), [m = multi.get()] { curl_multi_wakeup(m); });
  std::optional<CURLcode> result;
  for (int running = 1;;) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      for (CURLMsg* msg; (msg = curl_multi_info_read(multi.get(), &left)) != nullptr;) {
        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
      }
      if (!result) result = CURLE_FAILED_INIT;
      break;
    }
    if (auto st = ctx.Err(); !st) {
      ended = st.error();
      break;
    }
    // The deadline is also curl's own time limit; the short wait only bounds how late it is seen.
    if (curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
  }
  curl_multi_remove_handle(multi.get(), c);
  return result;
}

}  // namespace

std::expected<int, HttpClient::Failure> HttpClient::Get(const common::Context& ctx, const Request& req,
                                                        const Sink& sink) const {
  using Clock = common::Context::Clock;
  if (auto st = ctx.Err(); !st) return std::unexpected(Failure{false, 0, st.error()});
  // The tighter of the client's limit and the caller's deadline bounds the whole exchange.
  auto limit = limit_;
  bool deadline_bound = false;
  if (ctx.Deadline()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*ctx.Deadline() - Clock::now());
    if (left < limit) {
      limit = std::max(left, std::chrono::milliseconds(1));
      deadline_bound = true;
    }
  }

  // Everything the handle points at is declared before it and so outlives it.
  char errbuf[CURL_ERROR_SIZE] = {};
  Transfer t;
  t.sink = &sink;
  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const auto& [k, v] : req.headers) {
    const std::string line = k + ": " + v;
    curl_slist* l = curl_slist_append(headers.get(), line.c_str());
    if (l == nullptr) return std::unexpected(Failure{false, 0, common::Error("out of memory for HTTP headers")});
    headers.release();
    headers.reset(l);
  }

  InitCurl();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return std::unexpected(Failure{false, 0, common::Error("cannot start an HTTP exchange")});
  t.curl = curl.get();
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A secure exchange stays secure across redirects.
  const bool secure = req.url.size() >= 8 && common::EqualFold(std::string_view(req.url).substr(0, 8), "https://");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  // A proxy's answer to CONNECT is not the service's answer: its headers stay out of OnHeader.
  curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (!ca_file_.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca_file_.c_str());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(kChunkBytes));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

  const std::optional<CURLcode> done = Run(c, ctx, t.ctx_error);
  if (t.stopped) return t.status;
  const CURLcode rc = done.value_or(CURLE_ABORTED_BY_CALLBACK);
  if (done && rc == CURLE_OK && t.final_seen) return t.status;

  common::Error cause;
  if (t.ctx_error) {
    cause = *t.ctx_error;
  } else if (rc == CURLE_OPERATION_TIMEDOUT && deadline_bound) {
    cause = common::Error(common::ErrDeadlineExceeded);
  } else if (rc == CURLE_OK) {
    cause = common::Error("no answer");
  } else {
    cause = common::Error(errbuf[0] != '\0' ? std::string(errbuf) : std::string(curl_easy_strerror(rc)));
  }
  return std::unexpected(Failure{t.final_seen, t.status, std::move(cause)});
}

}  // namespace quev::updater
