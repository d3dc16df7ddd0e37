// Installing a portable update: unpacking a 100 MiB archive beside a plain libzip loop, the swap
// of 1,000 staged files (100 KiB each) beside copying the staged tree over, and the check of a
// 100 MiB package beside one streamed SHA-256 of it.
#ifdef QUEV_BENCH_HAS_app
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/update_install.hpp"
#include "common/fsio.hpp"
#include "common/sha256.hpp"
#include "pair.hpp"
#include "updater/file_check.hpp"
#include "updater/http.hpp"

namespace quev::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 1000;
constexpr size_t kEntryBytes = (size_t{100} << 20) / kEntries;

// tmpfs where there is one, so the rows time the work rather than the disk.
fs::path BenchDir() {
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  fs::path d = base / "quev-install-bench";
  fs::create_directories(d);
  return d;
}

// Several hundred MiB of memory on tmpfs: gone when the benchmarks end.
struct RemovedAtExit {
  ~RemovedAtExit() {
    std::error_code ec;
    fs::remove_all(fs::path("/dev/shm") / "quev-install-bench", ec);
    fs::remove_all(fs::temp_directory_path(ec) / "quev-install-bench", ec);
  }
} removedAtExit;

// Bytes that deflate about as well as a program's files: runs of words from a small alphabet.
std::string Content(int seed, size_t n) {
  std::string s(n, ' ');
  uint32_t r = 2463534242u + static_cast<uint32_t>(seed);
  for (size_t i = 0; i < n; ++i) {
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    s[i] = static_cast<char>((r >> 24) < 40 ? ' ' : 'a' + (r >> 8) % 26);
  }
  return s;
}

// The downloaded package of the verify row: 100 MiB, made once.
const fs::path& Package() {
  static const fs::path path = [] {
    const fs::path p = BenchDir() / "package.bin";
    std::ofstream(p, std::ios::binary) << Content(7, size_t{100} << 20);
    return p;
  }();
  return path;
}

std::string EntryName(int i) { return "d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".bin"; }

// The deflated archive, made once.
const fs::path& Archive() {
  static const fs::path path = [] {
    const fs::path p = BenchDir() / "update.zip";
    std::vector<std::string> data;
    for (int i = 0; i < kEntries; ++i) data.push_back(Content(i, kEntryBytes));
    int err = 0;
    zip_t* za = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (int i = 0; i < kEntries; ++i) {
      zip_source_t* src = zip_source_buffer(za, data[i].data(), data[i].size(), 0);
      const zip_int64_t idx = zip_file_add(za, EntryName(i).c_str(), src, 0);
      zip_file_set_external_attributes(za, idx, 0, ZIP_OPSYS_UNIX, (0100644u) << 16);
    }
    zip_close(za);
    return p;
  }();
  return path;
}

// The plain loop: every entry written to its file, nothing checked.
bool PlainUnzip(const fs::path& archive, const fs::path& dir) {
  int err = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  if (za == nullptr) return false;
  std::vector<char> buf(size_t{1} << 20);
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const fs::path target = dir / zip_get_name(za, i, 0);
    fs::create_directories(target.parent_path());
    zip_file_t* zf = zip_fopen_index(za, i, 0);
    FILE* out = std::fopen(target.c_str(), "wb");
    for (zip_int64_t got; (got = zip_fread(zf, buf.data(), buf.size())) > 0;) std::fwrite(buf.data(), 1, got, out);
    std::fclose(out);
    zip_fclose(zf);
  }
  zip_discard(za);
  return true;
}

void Stage(const fs::path& dir, const std::string& data) {
  for (int i = 0; i < kEntries; ++i) {
    const fs::path p = dir / EntryName(i);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
  }
}

Registrar reg([] {
  const fs::path dir = BenchDir();
  AddPair(
      "update-unpack/100mib",
      [dir](benchmark::State& st) {
        const fs::path& zip = Archive();
        for (auto _ : st) {
          st.PauseTiming();
          fs::remove_all(dir / "ours");
          st.ResumeTiming();
          if (!app::unzipTo(zip, dir / "ours")) st.SkipWithError("unzip failed");
        }
      },
      [dir](benchmark::State& st) {
        const fs::path& zip = Archive();
        for (auto _ : st) {
          st.PauseTiming();
          fs::remove_all(dir / "plain");
          st.ResumeTiming();
          if (!PlainUnzip(zip, dir / "plain")) st.SkipWithError("unzip failed");
        }
      });

  AddPair(
      "update-swap/1000",
      [dir](benchmark::State& st) {
        const fs::path P = dir / "swap-P", S = dir / "swap-S";
        fs::remove_all(P);
        Stage(P, Content(1, kEntryBytes));
        for (auto _ : st) {
          st.PauseTiming();
          fs::remove_all(S);
          Stage(S, Content(2, kEntryBytes));
          st.ResumeTiming();
          if (!app::detail::swapInto(S, P, &std::rename)) st.SkipWithError("swap failed");
          fs::remove_all(S);
        }
      },
      [dir](benchmark::State& st) {
        const fs::path P = dir / "copy-P", S = dir / "copy-S";
        fs::remove_all(P);
        fs::remove_all(S);
        Stage(P, Content(1, kEntryBytes));
        Stage(S, Content(2, kEntryBytes));
        for (auto _ : st) {
          fs::copy(S, P, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
      });

  AddPair(
      "update-verify/100mib",
      [](benchmark::State& st) {
        const fs::path& zip = Package();
        const int64_t size = static_cast<int64_t>(fs::file_size(zip));
        static const std::string sha = [&] {
          common::Sha256Stream s;
          s.Update(*common::ReadFile(zip, uint64_t{1} << 30));
          return common::HexLower(s.Finish());
        }();
        for (auto _ : st) {
          const int fd = ::open(zip.c_str(), O_RDONLY | O_CLOEXEC);
          auto ok = updater::FileMatches(fd, zip, size, sha);
          ::close(fd);
          if (!ok || !*ok) st.SkipWithError("no match");
        }
      },
      [](benchmark::State& st) {
        const fs::path& zip = Package();
        std::vector<uint8_t> buf(updater::HttpClient::kChunkBytes);
        for (auto _ : st) {
          const int fd = ::open(zip.c_str(), O_RDONLY | O_CLOEXEC);
          common::Sha256Stream s;
          for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) s.Update(buf.data(), static_cast<size_t>(n));
          ::close(fd);
          benchmark::DoNotOptimize(s.Finish());
        }
      });
});

}  // namespace
}  // namespace quev::bench
#endif
