// The update-check step: a release signed with a key made for this run, served on a loopback
// port, and the real update client and state finding, downloading and verifying it.
#include "app/selftest/update_steps.hpp"

#include <httplib.h>
#include <sodium.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/selftest/families.hpp"
#include "common/format.hpp"
#include "common/json.hpp"
#include "common/sha256.hpp"
#include "common/timefmt.hpp"
#include "updater/client.hpp"

namespace quev::app::selftest {

namespace fs = std::filesystem;

const std::string& selftestPackage() {
  static const std::string p = [] {
    std::string b(static_cast<size_t>(kSelftestPackageBytes), '\0');
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((7 * i + i / 251) % 256);
    return b;
  }();
  return p;
}

namespace {

// Made once: the package never changes.
const std::string& packageDigest() {
  static const std::string d = common::Sha256Hex(selftestPackage());
  return d;
}

}  // namespace

std::string keyBase64(const updater::PublicKey& key) {
  std::array<char, sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_ORIGINAL)> b64{};
  sodium_bin2base64(b64.data(), b64.size(), key.data(), key.size(), sodium_base64_VARIANT_ORIGINAL);
  return b64.data();
}

releaseService::releaseService() : srv_(std::make_unique<httplib::Server>()) {}

releaseService::~releaseService() { Stop(); }

common::Status releaseService::Start() {
  auto body = common::EncodeJson(manifest, false);
  if (!body) return common::Fail(body.error());
  latestBody_ = *body + "\n";
  const std::string latest = stem + "/latest";
  const std::string download = fmt::format("{}/releases/{}/download", stem, manifest.VersionCode);
  // One request a connection: a stop never waits on an idle keep-alive connection. The check
  // and the download come one after the other, so two workers serve them.
  srv_->set_keep_alive_max_count(1);
  srv_->new_task_queue = [] { return new httplib::ThreadPool(2); };
  // Any method; the path alone decides (httplib's path carries no query).
  srv_->set_pre_routing_handler([this, latest, download](const httplib::Request& req, httplib::Response& res) {
    if (req.path == latest) {
      ++seen->latest;
      res.status = latestStatus;
      if (latestStatus == 200) res.set_content(latestBody_, "application/json");
    } else if (req.path == download) {
      ++seen->download;
      if (req.has_header("Range")) ++seen->ranged;
      res.status = 200;
      res.set_header("ETag", "\"" + manifest.SHA256 + "\"");
      // A chunked body is never cut to a requested range: the whole package, always.
      res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        if (offset >= package.size()) {
          sink.done();
          return true;
        }
        const size_t n = std::min<size_t>(64 << 10, package.size() - offset);
        return sink.write(package.data() + offset, n);
      });
    } else {
      res.status = 404;
    }
    return httplib::Server::HandlerResponse::Handled;
  });
  port_ = srv_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return common::Fail(common::Error("cannot listen on 127.0.0.1"));
  thread_ = std::thread([this] { srv_->listen_after_bind(); });
  // A stop before the loop runs would be lost.
  while (!srv_->is_running()) std::this_thread::yield();
  return {};
}

void releaseService::Stop() {
  if (!thread_.joinable()) return;
  srv_->stop();
  thread_.join();
}

std::string releaseService::Base() const { return fmt::format("http://127.0.0.1:{}", port_); }

namespace {

// A key pair of its own for this run; the secret half never leaves this function's memory.
struct runKeys {
  updater::PublicKey pub{};
  std::array<uint8_t, crypto_sign_SECRETKEYBYTES> secret{};
  ~runKeys() { sodium_memzero(secret.data(), secret.size()); }
};

}  // namespace

updateSelftestRun updateSelftestInstall(App& a, const version::Record& build, const std::string& dlDir,
                                        const releaseTamper& tamper) {
  updateSelftestRun run;
  if (sodium_init() < 0) {
    run.err = common::Error("libsodium cannot start");
    return run;
  }
  updater::Manifest m;
  {
    runKeys k;
    if (crypto_sign_keypair(k.pub.data(), k.secret.data()) != 0) {
      run.err = common::Error("cannot make a signing key");
      return run;
    }
    const std::string& pkg = selftestPackage();
    m.App = std::string(kUpdateApp);
    m.Platform = std::string(kInstalledPlatform);
    m.Channel = std::string(kUpdateChannel);
    m.VersionCode = build.Code() + 1;
    m.VersionName = fmt::format("{}-selftest", build.Name);
    m.File = std::string(kSelftestFile);
    m.Size = static_cast<int64_t>(pkg.size());
    m.SHA256 = packageDigest();
    m.MinVersionCode = 0;
    m.Notes = std::string(kSelftestNotes);
    m.PublishedAt = common::FormatRfc3339Utc(std::chrono::system_clock::now());
    if (auto st = updater::Sign(m, k.secret); !st) {
      run.err = st.error();
      return run;
    }
    run.svc = std::make_unique<releaseService>();
    run.svc->stem = fmt::format("/release/v1/apps/{}/{}", m.App, m.Platform);
    run.svc->manifest = m;
    run.svc->package = pkg;

    updater::Config cfg;
    cfg.App = m.App;
    cfg.Platform = m.Platform;
    cfg.Channel = m.Channel;
    cfg.Keys = {keyBase64(k.pub)};
    if (tamper) tamper(*run.svc);
    if (auto st = run.svc->Start(); !st) {
      run.svc.reset();
      run.err = st.error();
      return run;
    }
    cfg.BaseURL = run.svc->Base() + "/release";
    auto client = updater::New(cfg);
    if (!client) {
      run.svc.reset();
      run.err = client.error();
      return run;
    }
    updateState& u = a.update;
    resetUpdateState(u);
    u.cfg = std::move(cfg);
    u.client = releaseUpdateClient(std::move(*client));
    u.dlDir = dlDir;
    u.open = true;
  }
  updater::Update want;
  static_cast<updater::Manifest&>(want) = m;
  run.want = std::move(want);
  return run;
}

common::Result<nlohmann::json> updateSelftestCheck(App& a, const updater::Update& want) {
  using common::Errorf;
  using common::Fail;
  const updateState& u = a.update;
  if (u.checking || u.downloading)
    return Fail(Errorf("still busy (checking {}, downloading {})", u.checking, u.downloading));
  if (u.off || !u.client) return Fail(Errorf("the update check is off ({})", u.offWhy));
  if (!u.lastErr.empty()) return Fail(Errorf("check failed: {}", u.lastErr));
  if (!u.offer) return Fail(Errorf("no offer, expected {}", want.VersionName));
  const updater::Update& o = *u.offer;
  if (o.VersionCode != want.VersionCode || o.VersionName != want.VersionName)
    return Fail(Errorf("offered {} ({}), want {} ({})", o.VersionName, o.VersionCode, want.VersionName,
                       want.VersionCode));
  if (!u.dlErr.empty()) return Fail(Errorf("download failed: {}", u.dlErr));
  if (!u.ready) return Fail(Errorf("the package was not downloaded and verified (ready {})", u.ready));
  std::error_code ec;
  const auto n = fs::file_size(u.installerAt, ec);
  if (ec) {
    const common::Error cause = common::SystemError("stat", u.installerAt, ec.value());
    return Fail(common::Wrapf(cause, "the downloaded package is missing: {}", cause));
  }
  if (static_cast<int64_t>(n) != want.Size) return Fail(Errorf("the package is {} bytes, want {}", n, want.Size));
  return nlohmann::json{{"version", o.VersionName},
                        {"versionCode", o.VersionCode},
                        {"bytes", n},
                        {"verified", true},
                        {"summary", a.updateSummary()}};
}

selftestStep updateStepFor(Selftest& st, version::Record build, releaseTamper tamper) {
  auto run = std::make_shared<updateSelftestRun>();
  selftestStep step{"update-check"};
  step.enter = [&st, run, build, tamper = std::move(tamper)](App& a) {
    // The download would make the folder; the walk writes into -out only when it is there.
    std::error_code ec;
    if (!fs::is_directory(st.out, ec)) {
      *run = {};
      run->err = common::SystemError("stat", st.out, fs::exists(st.out, ec) ? ENOTDIR : ENOENT);
      return;
    }
    *run = updateSelftestInstall(a, build, (fs::path(st.out) / kUpdatesDir).string(), tamper);
    if (!run->err) a.startUpdateCheck(false);
  };
  step.check = [run](Selftest& s) -> checkResult {
    checkResult r;
    if (run->err) {
      r.err = fmt::format("stand-in update server: {}", *run->err);
    } else if (!run->want) {
      r.err = "stand-in update server: not started";
    } else {
      auto got = updateSelftestCheck(s.a, *run->want);
      if (got) r.metrics = std::move(*got);
      else r.err = got.error().Message();
    }
    // The service ends here, or with the driver when the walk never reaches this check.
    if (run->svc) run->svc->Stop();
    *run = {};
    updateState& u = s.a.update;
    resetUpdateState(u);
    u.off = true;
    u.offWhy = "update.off.flag";
    u.closeReq = r.err.empty();
    return r;
  };
  return step;
}

std::vector<selftestStep> updateSteps(Selftest& st) { return {updateStepFor(st, version::Current())}; }

}  // namespace quev::app::selftest
