// A small coverage-guided fuzzing loop for targets that only g++ can build. It takes the options
// the fuzz runs pass (-max_total_time, -timeout, -rss_limit_mb) and corpus folders, runs every
// corpus file, then mutates kept inputs until the time is up. The target is compiled with
// -fsanitize-coverage=trace-pc; this file is not.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr size_t kMapSize = size_t{1} << 20;
uint8_t g_seen[kMapSize];
bool g_new = false;
size_t g_edges = 0;
constexpr size_t kMaxInput = 8192;

// Words the mutations splice in: JSON syntax and the reader's keys.
const char* const kTokens[] = {
    "{", "}", "[", "]", ":", ",", "\"", "null", "true", "false", "0", "-1", "1e400", "0.5", "1e-7",
    "4096", "2147483648", "9223372036854775808", "\\u0000", "\\ud800", "\"format\"", "\"quev-inspect\"",
    "\"version\"", "\"channels\"", "\"red\"", "\"green\"", "\"blue\"", "\"params\"", "\"learned\"",
    "\"materials\"", "\"base\"", "\"sr\"", "\"open\"", "\"metal\"", "\"Metal\"", "\"enabled\"", "\"low\"",
    "\"high\"", "\"size\"", "\"minArea\"", "\"abs\"", "\"pct\"", "\"bright\"", "\"dark\"", "\"brightSize\"",
    "\"darkSize\"", "\"edgeMargin\"", "\"backgroundRadius\"", "\"tileSize\"", "\"tileSmooth\"",
    "\"learnK\"", "\"width\"", "\"height\"",
};

void OnTimeout(int) {
  static const char msg[] = "gcc_driver: an input ran past the timeout\n";
  (void)!write(2, msg, sizeof msg - 1);
  _exit(70);
}

std::string Mutate(std::string s, const std::vector<std::string>& corpus, std::mt19937_64& rng) {
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(rng() % n); };
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < steps; ++i) {
    switch (rng() % 7) {
      case 0:
        if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << (rng() % 8));
        break;
      case 1:
        if (!s.empty()) s[pick(s.size())] = static_cast<char>(rng());
        break;
      case 2:
        s.insert(pick(s.size() + 1), 1, static_cast<char>(rng()));
        break;
      case 3:
        if (!s.empty()) {
          const size_t at = pick(s.size());
          s.erase(at, 1 + pick(std::min<size_t>(16, s.size() - at)));
        }
        break;
      case 4:
        if (!s.empty()) {
          const size_t at = pick(s.size()), len = 1 + pick(std::min<size_t>(64, s.size() - at));
          s.insert(pick(s.size() + 1), s.substr(at, len));
        }
        break;
      case 5:
        s.insert(pick(s.size() + 1), kTokens[pick(std::size(kTokens))]);
        break;
      default: {
        const std::string& o = corpus[pick(corpus.size())];
        if (!o.empty()) {
          const size_t at = pick(o.size());
          s.insert(pick(s.size() + 1), o.substr(at, 1 + pick(std::min<size_t>(128, o.size() - at))));
        }
      }
    }
  }
  if (s.size() > kMaxInput) s.resize(kMaxInput);
  return s;
}

void Run(const std::string& s, unsigned timeout) {
  g_new = false;
  if (timeout > 0) alarm(timeout);
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  if (timeout > 0) alarm(0);
}

}  // namespace

extern "C" void __sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  const size_t i = (pc ^ (pc >> 20)) & (kMapSize - 1);
  if (!g_seen[i]) {
    g_seen[i] = 1;
    g_new = true;
    ++g_edges;
  }
}

int main(int argc, char** argv) {
  double maxSeconds = 30;
  unsigned timeout = 10;
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-max_total_time=", 0) == 0) {
      maxSeconds = std::atof(a.c_str() + 16);
    } else if (a.rfind("-timeout=", 0) == 0) {
      timeout = static_cast<unsigned>(std::atoi(a.c_str() + 9));
    } else if (a[0] == '-') {
      continue;  // other options of the usual fuzz runs do not apply here
    } else if (std::filesystem::is_directory(a)) {
      for (const auto& e : std::filesystem::directory_iterator(a)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        corpus.push_back(ss.str().substr(0, kMaxInput));
      }
    }
  }
  signal(SIGALRM, OnTimeout);
  if (corpus.empty()) corpus.emplace_back("{}");
  for (const auto& c : corpus) Run(c, timeout);
  std::mt19937_64 rng(0x5eed);
  const auto start = std::chrono::steady_clock::now();
  uint64_t runs = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < maxSeconds) {
    std::string s = Mutate(corpus[rng() % corpus.size()], corpus, rng);
    Run(s, timeout);
    ++runs;
    if (g_new) corpus.push_back(std::move(s));
  }
  std::printf("gcc_driver: %llu runs, %zu inputs kept, %zu edges\n", static_cast<unsigned long long>(runs),
              corpus.size(), g_edges);
  return 0;
}
