#include "updater/client.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "updater/test_proxy.hpp"
#include "updater/test_service.hpp"

namespace quev::updater {
namespace {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

Config TeachConfig(const std::string& base, const testing::TestKey& key) {
  return Config{base, "quev-teach", "linux-x64", "", {key.text}, std::nullopt};
}

// A port bound on the loopback address but not listening: connecting is refused, and no other
// program can take the port while the socket is held.
class DeadPort {
 public:
  DeadPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      std::abort();
    }
    port_ = ntohs(a.sin_port);
  }
  ~DeadPort() { ::close(fd_); }
  int Port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

TEST(New, RefusesBadSettings) {
  testing::TestKey key;
  struct Case {
    std::function<void(Config&)> change;
    std::string want;  // "" when accepted
  } cases[] = {
      {[](Config& c) { c.BaseURL = "ftp://h"; }, R"(updater: bad base URL "ftp://h" (need http:// or https://))"},
      {[](Config& c) { c.BaseURL = "http://"; }, R"(updater: bad base URL "http://" (need http:// or https://))"},
      {[](Config& c) { c.BaseURL = " http:/// "; }, R"(updater: bad base URL " http:/// " (need http:// or https://))"},
      {[](Config& c) { c.BaseURL = "127.0.0.1:8080"; },
       R"(updater: bad base URL "127.0.0.1:8080" (need http:// or https://))"},
      {[](Config& c) { c.BaseURL = ""; }, R"(updater: bad base URL "" (need http:// or https://))"},
      {[](Config& c) { c.BaseURL = "HTTPS://h"; }, ""},
      {[](Config& c) { c.App = "Quev"; }, R"(updater: bad app id "Quev")"},
      {[](Config& c) { c.App = "quev-teach\n"; }, R"(updater: bad app id "quev-teach\n")"},
      {[](Config& c) { c.App = "q" + std::string(16, 'a'); }, R"(updater: bad app id "qaaaaaaaaaaaaaaaa")"},
      {[](Config& c) { c.Platform = "linux_x64"; }, R"(updater: bad platform "linux_x64")"},
      {[](Config& c) { c.Platform = "l" + std::string(23, 'x'); }, ""},
      {[](Config& c) { c.Channel = "Stable"; }, R"(updater: bad channel "Stable")"},
      {[](Config& c) { c.Channel = "beta"; }, ""},
      {[](Config& c) { c.Keys = {" ", ""}; }, "updater: no signing key pinned, refusing to run"},
      {[](Config& c) { c.Keys = {}; }, "updater: no signing key pinned, refusing to run"},
      {[](Config& c) { c.Keys.push_back("!!!"); }, "updater: bad public key: invalid base64 text"},
      {[](Config& c) { c.Keys.push_back(std::string(42, 'A')); }, "updater: public key is 31 bytes, want 32"},
  };
  for (const auto& c : cases) {
    Config cfg = TeachConfig("http://127.0.0.1:1", key);
    c.change(cfg);
    auto client = New(cfg);
    if (c.want.empty()) {
      EXPECT_TRUE(client.has_value()) << client.error().Message();
    } else {
      ASSERT_FALSE(client.has_value()) << c.want;
      EXPECT_EQ(client.error().Message(), c.want);
    }
  }
}

// The base address loses its blanks and trailing slashes; the channel defaults to "stable".
TEST(Check, AsksForTheLatestReleaseUnderTheBaseAddress) {
  testing::TestKey key;
  testing::Service svc;
  const Manifest m = testing::SampleManifest(key);
  svc.server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(testing::ManifestJson(m), "application/json");
  });
  svc.Start();
  auto client = New(TeachConfig(" " + svc.Base() + "/release// ", key));
  ASSERT_TRUE(client.has_value());
  auto u = client->Check({}, 41);
  ASSERT_TRUE(u.has_value()) << u.error().Message();
  EXPECT_EQ(u->SignedBytes(), m.SignedBytes());
  EXPECT_EQ(u->Notes, m.Notes);
  EXPECT_EQ(u->Signature, m.Signature);
  EXPECT_FALSE(u->Mandatory);
  auto seen = svc.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/release/v1/apps/quev-teach/linux-x64/latest?versionCode=41");
  EXPECT_EQ(seen[0].accept, "application/json");
}

// A signed manifest of exactly n bytes of JSON, padded through its notes.
std::string SignedBodyOf(size_t n, const testing::TestKey& key) {
  Manifest m = testing::SampleManifest(key);
  m.Notes.clear();
  const size_t bare = testing::ManifestJson(m).size();
  m.Notes.assign(n - bare, 'n');
  if (!Sign(m, key.secret)) std::abort();
  std::string body = testing::ManifestJson(m);
  if (body.size() != n) std::abort();
  return body;
}

std::string UpperKeys(std::string json) {
  for (const char* k : {"\"app\"", "\"platform\"", "\"channel\"", "\"versionCode\"", "\"signature\""}) {
    std::string up = k;
    for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    json.replace(json.find(k), up.size(), up);
  }
  return json;
}

// Serves redirects /hop/N/... -> /hop/N-1/... and the manifest at /hop/0/...
Handler Hops(std::string body) {
  return [body](const httplib::Request& req, httplib::Response& res) {
    const std::string_view t = req.target;
    const size_t slash = t.find('/', 5);
    if (!t.starts_with("/hop/") || slash == std::string_view::npos) {
      res.status = 400;
      return;
    }
    const int n = std::stoi(std::string(t.substr(5, slash - 5)));
    if (n == 0) {
      res.set_content(body, "application/json");
    } else {
      res.set_redirect("/hop/" + std::to_string(n - 1) + std::string(t.substr(slash)), 302);
    }
  };
}

TEST(Check, AnswersAndFailures) {
  testing::TestKey key;
  const Manifest signed_m = testing::SampleManifest(key);
  const std::string good = testing::ManifestJson(signed_m);
  Manifest mandatory = signed_m;
  mandatory.MinVersionCode = 42;
  ASSERT_TRUE(Sign(mandatory, key.secret));
  Manifest forged = signed_m;
  forged.Notes = "Faster teaching!";
  const auto serve = [](std::string body, int status = 200) -> Handler {
    return [body, status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    };
  };
  struct Case {
    const char* name;
    Handler handler;
    std::string path = "";  // after the service's address
    int64_t current = 41;
    std::string want = "";  // error text, "<base>" standing for the base address; "" for an update
    bool no_update = false;
    bool mandatory = false;
    bool cancel = false;
  } cases[] = {
      {"newer release", serve(good)},
      {"404", serve("", 404), "", 41, "no update available", true},
      {"same release", serve(good), "", 42, "no update available", true},
      {"older release", serve(good), "", 43, "no update available", true},
      {"badly signed, not newer", serve(testing::ManifestJson(forged)), "", 42,
       "updater: the signature of 0.1.17 matches no pinned key (keyId " + signed_m.KeyID + ")"},
      {"mandatory", serve(testing::ManifestJson(mandatory)), "", 41, "", false, true},
      {"mandatory passed", serve(testing::ManifestJson(mandatory)), "", 42, "no update available", true},
      {"500", serve("oops", 500), "", 41, "updater: <base> answered HTTP 500"},
      {"302 without Location", serve("", 302), "", 41, "updater: <base> answered HTTP 302"},
      {"cut short", [&](const httplib::Request&, httplib::Response& res) {
         testing::ServeChunked(res, 200, good, good.size() / 2);
       },
       "", 41, "updater: reading the manifest: "},
      {"exactly 1 MiB", serve(SignedBodyOf(kMaxManifestBytes, key))},
      {"1 MiB and a brace", serve(SignedBodyOf(kMaxManifestBytes + 1, key)), "", 41, "updater: malformed manifest: json: "},
      {"endless", [](const httplib::Request&, httplib::Response& res) {
         res.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
           static const std::string spaces(64 << 10, ' ');
           return (offset > 0 || sink.write("{", 1)) && sink.write(spaces.data(), spaces.size());
         });
       },
       "", 41, "updater: malformed manifest: json: "},
      {"upper-case keys", serve(UpperKeys(good))},
      {"wrong type", serve(R"({"versionCode":"42"})"), "", 41, "updater: malformed manifest: json: "},
      {"not JSON", serve("<html>"), "", 41, "updater: malformed manifest: json: "},
      {"10 redirects", Hops(good), "/hop/10"},
      {"11 redirects", Hops(good), "/hop/11", 41, "updater: cannot reach <base>: "},
      {"redirect to ftp", [](const httplib::Request&, httplib::Response& res) {
         res.set_redirect("ftp://127.0.0.1/quev.json", 302);
       },
       "", 41, "updater: cannot reach <base>: "},
      {"cancelled", serve(good), "", 41, "updater: cannot reach <base>: context canceled", false, false, true},
  };
  for (const auto& c : cases) {
    testing::Service svc;
    svc.server.Get(".*", c.handler);
    svc.Start();
    const std::string base = svc.Base() + c.path;
    auto client = New(TeachConfig(base, key));
    ASSERT_TRUE(client.has_value());
    std::stop_source stop;
    if (c.cancel) stop.request_stop();
    auto u = client->Check(common::Context(std::nullopt, stop.get_token()), c.current);
    if (c.want.empty()) {
      ASSERT_TRUE(u.has_value()) << c.name << ": " << u.error().Message();
      EXPECT_EQ(u->VersionCode, 42) << c.name;
      EXPECT_EQ(u->Mandatory, c.mandatory) << c.name;
      continue;
    }
    ASSERT_FALSE(u.has_value()) << c.name;
    std::cerr << c.name << " => " << u.error().Message().substr(0, 200) << "\n";
    std::string want = c.want;
    if (auto at = want.find("<base>"); at != std::string::npos) want.replace(at, 6, base);
    EXPECT_TRUE(u.error().Message().starts_with(want)) << c.name << ": " << u.error().Message();
    EXPECT_EQ(u.error().Is(ErrNoUpdate), c.no_update) << c.name;
  }
}

// Through a CONNECT proxy from the environment, the service's answer is the one that counts, and
// a proxy that cannot reach the service says so; an https service never sends the client to http.
TEST(Check, ThroughAProxyAndAcrossRedirects) {
  testing::TestKey key;
  testing::TlsFiles tls;
  const Manifest m = testing::SampleManifest(key);
  const std::string pkg = testing::Package(3000);
  testing::Service plain;
  plain.server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(testing::ManifestJson(m), "application/json");
  });
  plain.Start();
  testing::Service secure(tls);
  secure.server.Get("/v1/apps/quev-teach/linux-x64/latest", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(testing::ManifestJson(m), "application/json");
  });
  secure.server.Get("/v1/apps/quev-teach/linux-x64/releases/42/download",
                    [&](const httplib::Request&, httplib::Response& res) { testing::ServeChunked(res, 200, pkg); });
  secure.server.Get("/to-plain/.*", [&](const httplib::Request& req, httplib::Response& res) {
    res.set_redirect(plain.Base() + req.target.substr(9), 302);
  });
  secure.Start();
  DeadPort dead;
  const std::string unreachable = "https://127.0.0.1:" + std::to_string(dead.Port());
  testing::ConnectProxy proxy;

  struct Case {
    const char* name;
    std::string base;
    bool proxied;
    std::string want;  // error prefix, "" for the update
  } cases[] = {
      {"proxy to the service", secure.Base(), true, ""},
      {"proxy cannot reach the service", unreachable, true,
       "updater: cannot reach " + unreachable + ": CONNECT tunnel failed, response 502"},
      {"https redirect to http", secure.Base() + "/to-plain", false, "updater: cannot reach " + secure.Base() + "/to-plain: "},
      {"http redirect to http", plain.Base(), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<testing::ProxyEnv> env;
    if (c.proxied) env.emplace(proxy.Url());
    auto client = New(Config{c.base, "quev-teach", "linux-x64", "", {key.text}, HttpClient(HttpClient::kDefaultLimit, tls.cert)});
    ASSERT_TRUE(client.has_value());
    auto u = client->Check({}, 41);
    if (c.want.empty()) {
      ASSERT_TRUE(u.has_value()) << u.error().Message();
      EXPECT_EQ(u->VersionCode, 42);
    } else {
      ASSERT_FALSE(u.has_value());
      EXPECT_TRUE(u.error().Message().starts_with(c.want)) << u.error().Message();
      EXPECT_EQ(u.error().Message().find("HTTP 0"), std::string::npos) << u.error().Message();
    }
    if (c.proxied && c.want.empty()) {
      // The package comes through the same tunnel.
      common::TempDir dir;
      ASSERT_TRUE(client->Download({}, *u, dir.path() / "pkg.zip").has_value());
    }
  }
  const std::string tunnel = "CONNECT " + secure.Base().substr(8) + " HTTP/1.1";
  EXPECT_EQ(proxy.Asked(), (std::vector<std::string>{tunnel, tunnel, "CONNECT " + unreachable.substr(8) + " HTTP/1.1"}));
}

TEST(Check, NothingListening) {
  testing::TestKey key;
  DeadPort dead;
  const std::string base = "http://127.0.0.1:" + std::to_string(dead.Port());
  auto client = New(TeachConfig(base, key));
  ASSERT_TRUE(client.has_value());
  auto u = client->Check({}, 41);
  ASSERT_FALSE(u.has_value());
  EXPECT_TRUE(u.error().Message().starts_with("updater: cannot reach " + base + ": ")) << u.error().Message();
  EXPECT_GT(u.error().Message().size(), ("updater: cannot reach " + base + ": ").size());
}

}  // namespace
}  // namespace quev::updater
