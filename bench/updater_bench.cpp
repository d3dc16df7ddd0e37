// Downloading a 100 MiB package through the update client (digest check and rename included),
// beside libcurl alone fetching it into a file followed by one streamed SHA-256 of that file.
#ifdef QUEV_BENCH_HAS_updater
#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/sha256.hpp"
#include "pair.hpp"
#include "updater/client.hpp"
#include "updater/test_service.hpp"

namespace quev::bench {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPackageBytes = size_t{100} << 20;

// tmpfs where there is one, so the row times the transfer rather than the disk.
fs::path BenchDir() {
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  fs::path d = base / "quev-update-bench";
  fs::create_directories(d);
  return d;
}

struct Setup {
  updater::testing::TestKey key;
  std::string package = updater::testing::Package(kPackageBytes);
  updater::Manifest manifest = updater::testing::SampleManifest(key, package);
  updater::testing::Service service;
  std::string url;

  Setup() {
    service.server.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      updater::testing::ServeChunked(res, 200, package, std::string::npos, size_t{1} << 20);
    });
    service.Start();
    url = service.Base() + "/v1/apps/quev-teach/linux-x64/releases/42/download";
  }
};

size_t ToFile(char* data, size_t size, size_t count, void* user) {
  return std::fwrite(data, size, count, static_cast<FILE*>(user));
}

std::string FileDigest(const fs::path& p) {
  FILE* f = std::fopen(p.c_str(), "rb");
  if (f == nullptr) return "";
  common::Sha256Stream s;
  std::vector<uint8_t> buf(updater::HttpClient::kChunkBytes);
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;) s.Update(buf.data(), n);
  std::fclose(f);
  return common::HexLower(s.Finish());
}

Registrar reg([] {
  auto setup = std::make_shared<std::unique_ptr<Setup>>();
  auto get = [setup]() -> Setup& {
    if (!*setup) *setup = std::make_unique<Setup>();
    return **setup;
  };
  const fs::path dir = BenchDir();
  AddPair(
      "update-download/100mib",
      [get, dir](benchmark::State& st) {
        Setup& s = get();
        auto client = updater::New({s.service.Base(), "quev-teach", "linux-x64", "", {s.key.text}, std::nullopt});
        if (!client) return st.SkipWithError("no client");
        const fs::path dst = dir / "ours.zip";
        updater::Update u;
        static_cast<updater::Manifest&>(u) = s.manifest;
        for (auto _ : st) {
          st.PauseTiming();
          fs::remove(dst);
          st.ResumeTiming();
          if (!client->Download({}, u, dst)) st.SkipWithError("download failed");
        }
        st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(kPackageBytes));
      },
      [get, dir](benchmark::State& st) {
        Setup& s = get();
        const fs::path dst = dir / "curl.zip";
        for (auto _ : st) {
          FILE* f = std::fopen(dst.c_str(), "wb");
          CURL* c = curl_easy_init();
          curl_easy_setopt(c, CURLOPT_URL, s.url.c_str());
          curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, ToFile);
          curl_easy_setopt(c, CURLOPT_WRITEDATA, f);
          const CURLcode rc = curl_easy_perform(c);
          curl_easy_cleanup(c);
          std::fclose(f);
          if (rc != CURLE_OK || FileDigest(dst) != s.manifest.SHA256) st.SkipWithError("fetch failed");
        }
        st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(kPackageBytes));
      });
});

}  // namespace
}  // namespace quev::bench
#endif
