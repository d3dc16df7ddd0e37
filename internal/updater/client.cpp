// Making a client from its settings and asking the service for the newest release.
#include "updater/client.hpp"

#include <curl/curl.h>

#include <memory>

#include "common/format.hpp"
#include "common/utf8.hpp"
#include "updater/verify.hpp"

namespace quev::updater {
namespace {

// True when url parses with an http or https scheme (any letter case) and a host.
bool HttpUrl(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return false;
  char* scheme = nullptr;
  char* host = nullptr;
  bool ok = curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && host[0] != '\0' &&
            (common::EqualFold(scheme, "http") || common::EqualFold(scheme, "https"));
  curl_free(scheme);
  curl_free(host);
  return ok;
}

}  // namespace

common::Result<Client> New(const Config& cfg) {
  using common::Errorf;
  using common::Fail;
  using common::Quote;
  std::string base(common::Trim(cfg.BaseURL));
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (!HttpUrl(base)) return Fail(Errorf("updater: bad base URL {} (need http:// or https://)", Quote(cfg.BaseURL)));
  if (!ValidIdentifier(cfg.App)) return Fail(Errorf("updater: bad app id {}", Quote(cfg.App)));
  if (!ValidPlatform(cfg.Platform)) return Fail(Errorf("updater: bad platform {}", Quote(cfg.Platform)));
  const std::string channel = cfg.Channel.empty() ? "stable" : cfg.Channel;
  if (!ValidIdentifier(channel)) return Fail(Errorf("updater: bad channel {}", Quote(cfg.Channel)));
  auto keys = ParseKeys(cfg.Keys);
  if (!keys) return Fail(keys.error());
  if (keys->empty()) return Fail(common::Error("updater: no signing key pinned, refusing to run"));

  Client c(cfg.HTTP.value_or(HttpClient()));
  c.base_ = std::move(base);
  c.app_ = cfg.App;
  c.platform_ = cfg.Platform;
  c.channel_ = channel;
  c.keys_ = std::move(*keys);
  return c;
}

common::Result<Update> Client::Check(const common::Context& ctx, int64_t current) const {
  using common::Fail;
  const HttpClient::Request req{fmt::format("{}/v1/apps/{}/{}/latest?versionCode={}", base_, app_, platform_, current),
                                {{"Accept", "application/json"}}};
  std::string body;
  HttpClient::Sink sink{
      [](int status) { return status == 200; },
      [&body](const char* data, size_t size) {
        // Bytes past the cap are not read: the exchange ends there.
        const size_t take = std::min(size, kMaxManifestBytes - body.size());
        body.append(data, take);
        return take == size;
      },
  };
  auto got = hc_.Get(ctx, req, sink);
  if (!got) {
    const auto& f = got.error();
    if (!f.after_status) return Fail(common::Wrapf(f.cause, "updater: cannot reach {}: {}", base_, f.cause));
    if (f.status == 200) return Fail(common::Wrapf(f.cause, "updater: reading the manifest: {}", f.cause));
    return Fail(common::Errorf("updater: {} answered HTTP {}", base_, f.status));
  }
  if (*got == 404) return Fail(ErrNoUpdate);
  if (*got != 200) return Fail(common::Errorf("updater: {} answered HTTP {}", base_, *got));

  auto m = DecodeManifest(body);
  if (!m) return Fail(common::Wrapf(m.error(), "updater: malformed manifest: {}", m.error()));
  if (auto st = Verify(*m, Target{app_, platform_, channel_}, keys_); !st) return Fail(st.error());
  if (current >= m->VersionCode) return Fail(ErrNoUpdate);
  Update u;
  static_cast<Manifest&>(u) = std::move(*m);
  u.Mandatory = current < u.MinVersionCode;
  return u;
}

}  // namespace quev::updater
