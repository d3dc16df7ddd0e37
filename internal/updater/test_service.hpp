// For the tests: a release service on a loopback port (plain or TLS) that records each request,
// signing keys and a certificate made on the spot, and a signed sample release.
#pragma once

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sodium.h>

#include <memory>

#include <array>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/fsio.hpp"
#include "common/json.hpp"
#include "common/temp_dir.hpp"
#include "common/sha256.hpp"
#include "updater/keys.hpp"
#include "updater/manifest.hpp"

namespace quev::updater::testing {

struct TestKey {
  std::array<uint8_t, 64> secret{};
  PublicKey pub{};
  std::string text;  // standard base64 of the public key

  TestKey() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(pub.data(), secret.data());
    char b64[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(b64, sizeof b64, pub.data(), pub.size(), sodium_base64_VARIANT_ORIGINAL);
    text = b64;
  }
};

// The sample package: n bytes of a fixed pattern.
inline std::string Package(size_t n) {
  std::string p(n, '\0');
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return p;
}

// Release 42 "0.1.17" of quev-teach/linux-x64/stable with a 3000-byte package, signed by key.
inline Manifest SampleManifest(const TestKey& key, const std::string& package = Package(3000)) {
  Manifest m;
  m.App = "quev-teach";
  m.Platform = "linux-x64";
  m.Channel = "stable";
  m.VersionCode = 42;
  m.VersionName = "0.1.17";
  m.File = "quev-teach-42.zip";
  m.Size = static_cast<int64_t>(package.size());
  m.SHA256 = common::Sha256Hex(package);
  m.MinVersionCode = 0;
  m.Notes = "Faster teaching.";
  m.PublishedAt = "2026-12-27T08:30:00Z";
  if (!Sign(m, key.secret)) std::abort();
  return m;
}

inline std::string ManifestJson(const Manifest& m) {
  auto text = common::EncodeJson(m, false);
  if (!text) std::abort();
  return *text;
}

inline Update AsUpdate(const Manifest& m) {
  Update u;
  static_cast<Manifest&>(u) = m;
  return u;
}

// A self-signed certificate for 127.0.0.1 and its key, as files; the certificate is also the
// authority a client trusts to reach the service.
struct TlsFiles {
  common::TempDir dir{"quev-tls"};
  std::string cert = (dir.path() / "cert.pem").string();
  std::string key = (dir.path() / "key.pem").string();

  TlsFiles() {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x = X509_new();
    if (pkey == nullptr || x == nullptr) std::abort();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    X509_set_pubkey(x, pkey);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, x, x, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
      if (ext == nullptr) std::abort();
      X509_add_ext(x, ext, -1);
      X509_EXTENSION_free(ext);
    }
    if (X509_sign(x, pkey, EVP_sha256()) == 0) std::abort();
    auto pem = [](auto write) {
      BIO* b = BIO_new(BIO_s_mem());
      write(b);
      char* data = nullptr;
      const long n = BIO_get_mem_data(b, &data);
      std::string out(data, static_cast<size_t>(n));
      BIO_free(b);
      return out;
    };
    const std::string cert_pem = pem([&](BIO* b) { PEM_write_bio_X509(b, x); });
    const std::string key_pem = pem([&](BIO* b) { PEM_write_bio_PrivateKey(b, pkey, nullptr, nullptr, 0, nullptr, nullptr); });
    X509_free(x);
    EVP_PKEY_free(pkey);
    if (!common::WriteFileAtomic(cert, cert_pem) || !common::WriteFileAtomic(key, key_pem)) std::abort();
  }
};

struct SeenRequest {
  std::string target;  // path and query
  std::string accept;
  std::string range;
  std::string if_range;
};

// Handlers are added to server before Start; requests are recorded as they arrive.
class Service {
 public:
  Service() : owned_(std::make_unique<httplib::Server>()), server(*owned_) {}
  explicit Service(const TlsFiles& tls)
      : owned_(std::make_unique<httplib::SSLServer>(tls.cert.c_str(), tls.key.c_str())), server(*owned_), tls_(true) {}

 private:
  std::unique_ptr<httplib::Server> owned_;

 public:
  httplib::Server& server;

  void Start() {
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock(mu_);
      seen_.push_back({req.target, req.get_header_value("Accept"), req.get_header_value("Range"),
                       req.get_header_value("If-Range")});
      return httplib::Server::HandlerResponse::Unhandled;
    });
    port_ = server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) std::abort();
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
  }
  ~Service() {
    server.stop();
    if (thread_.joinable()) thread_.join();
  }

  int Port() const { return port_; }
  std::string Base() const { return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_); }
  std::vector<SeenRequest> Seen() {
    std::lock_guard lock(mu_);
    return seen_;
  }
  void ClearSeen() {
    std::lock_guard lock(mu_);
    seen_.clear();
  }

 private:
  bool tls_ = false;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::vector<SeenRequest> seen_;
};

// Serves body in pieces of at most `piece` bytes under the given status; when cut_after is
// below body.size() the connection breaks there instead of ending cleanly.
inline void ServeChunked(httplib::Response& res, int status, std::string body, size_t cut_after = std::string::npos,
                         size_t piece = 64 << 10) {
  res.status = status;
  res.set_chunked_content_provider("application/octet-stream",
                                   [body = std::move(body), cut_after, piece](size_t offset, httplib::DataSink& sink) {
                                     const size_t end = std::min(body.size(), cut_after);
                                     if (offset >= end) {
                                       if (end < body.size()) return false;
                                       sink.done();
                                       return true;
                                     }
                                     const size_t n = std::min(piece, end - offset);
                                     return sink.write(body.data() + offset, n);
                                   });
}

}  // namespace quev::updater::testing
