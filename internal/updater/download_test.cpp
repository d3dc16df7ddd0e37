#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "common/fsio.hpp"
#include "common/temp_dir.hpp"
#include "updater/client.hpp"
#include "updater/test_service.hpp"

namespace quev::updater {
namespace {

namespace fs = std::filesystem;
using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
using Calls = std::vector<std::pair<int64_t, int64_t>>;

constexpr const char* kDownloadPath = "/v1/apps/quev-teach/linux-x64/releases/42/download";

void WriteText(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

std::optional<std::string> ReadText(const fs::path& p) {
  if (!fs::exists(p)) return std::nullopt;
  auto s = common::ReadFile(p, 1 << 20);
  return s ? std::optional(*s) : std::nullopt;
}

// Answers a range from its first byte with 206 and the rest, anything else with 200 and all.
Handler Honest(const std::string& pkg) {
  return [pkg](const httplib::Request& req, httplib::Response& res) {
    const std::string range = req.get_header_value("Range");
    if (range.starts_with("bytes=")) {
      testing::ServeChunked(res, 206, pkg.substr(std::stoul(range.substr(6))));
    } else {
      testing::ServeChunked(res, 200, pkg);
    }
  };
}

// Answers 200, sends the first `sent` bytes and stalls until the client gives up or release is
// set; the flag is shared so a late server thread never reads a finished test's variable.
Handler Stalling(const std::string& pkg, size_t sent, std::shared_ptr<std::atomic<bool>> release) {
  return [head = pkg.substr(0, sent), release](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_chunked_content_provider("application/octet-stream", [head, release](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) return sink.write(head.data(), head.size());
      for (int i = 0; i < 500 && !*release && sink.is_writable(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return false;
    });
  };
}

class DownloadTest : public ::testing::Test {
 protected:
  const std::string pkg = testing::Package(3000);
  testing::TestKey key;
  Update m = testing::AsUpdate(testing::SampleManifest(key, pkg));
  common::TempDir dir;
  fs::path dst = dir.path() / "updates" / "quev-teach-42.zip";
  fs::path part = dst.string() + ".part";

  Client MakeClient(const std::string& base, std::optional<HttpClient> hc = std::nullopt) {
    auto c = New(Config{base, "quev-teach", "linux-x64", "", {key.text}, hc});
    if (!c) std::abort();
    return *c;
  }
};

TEST_F(DownloadTest, ResumesRestartsAndKeepsOrDropsThePartialFile) {
  const std::string garbage(1000, 'x');
  struct Case {
    const char* name;
    std::optional<std::string> part_before;  // none: no partial file
    Handler handler;
    std::string want;                   // error prefix, "" for success
    std::optional<std::string> part_after;  // none: gone
    std::string range;                  // Range of the first request; "-" when none is made
    Calls first_calls;                  // the first progress calls, in order
    bool mismatch = false;
  } cases[] = {
      {"fresh", std::nullopt, Honest(pkg), "", std::nullopt, "", {}},
      {"resume with 206", pkg.substr(0, 1000), Honest(pkg), "", std::nullopt, "bytes=1000-", {{1000, 3000}, {3000, 3000}}},
      {"200 restarts", garbage, [&](auto&, auto& res) { testing::ServeChunked(res, 200, pkg); }, "", std::nullopt,
       "bytes=1000-", {{1000, 3000}, {3000, 3000}}},
      {"500", garbage, [](auto&, auto& res) { res.status = 500; }, "updater: download answered HTTP 500", garbage,
       "bytes=1000-", {{1000, 3000}}},
      {"416", garbage, [](auto&, auto& res) { res.status = 416; }, "updater: download answered HTTP 416", garbage,
       "bytes=1000-", {{1000, 3000}}},
      {"too much", pkg.substr(0, 1000), [&](auto&, auto& res) {
         testing::ServeChunked(res, 206, pkg.substr(1000) + std::string(500, 'y'), std::string::npos, 2500);
       },
       "the package does not match the manifest: the server sent more than the 3000 bytes it announced", std::nullopt,
       "bytes=1000-", {{1000, 3000}}, true},
      {"endless", std::nullopt, [](auto&, auto& res) {
         res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
           static const std::string block(64 << 10, 'z');
           return sink.write(block.data(), block.size());
         });
       },
       "the package does not match the manifest: the server sent more than the 3000 bytes it announced", std::nullopt,
       "", {}, true},
      {"ends short", pkg.substr(0, 1000), [&](auto&, auto& res) { testing::ServeChunked(res, 206, pkg.substr(1000, 500)); },
       "updater: download ends at 1500 of 3000 bytes", pkg.substr(0, 1500), "bytes=1000-", {{1000, 3000}, {1500, 3000}}},
      {"cut", pkg.substr(0, 1000), [&](auto&, auto& res) {
         testing::ServeChunked(res, 206, pkg.substr(1000), 500, 500);
       },
       "updater: download interrupted at 1500 of 3000 bytes: ", pkg.substr(0, 1500), "bytes=1000-",
       {{1000, 3000}, {1500, 3000}}},
      {"wrong full partial file", std::string(3000, 'w'), Honest(pkg),
       "updater: quev-teach-42.zip.part did not match the manifest (size or sha256), removed", std::nullopt, "-",
       {{3000, 3000}}},
      {"complete partial file", pkg, Honest(pkg), "", std::nullopt, "-", {{3000, 3000}}},
      {"longer partial file", pkg + std::string(500, 'p'), Honest(pkg), "", std::nullopt, "", {{3000, 3000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Service svc;
    svc.server.Get(kDownloadPath, c.handler);
    svc.Start();
    fs::remove_all(dir.path() / "updates");
    if (c.part_before) WriteText(part, *c.part_before);
    Calls calls;
    auto st = MakeClient(svc.Base()).Download({}, m, dst, [&](int64_t held, int64_t size) {
      calls.emplace_back(held, size);
    });
    if (c.want.empty()) {
      ASSERT_TRUE(st.has_value()) << st.error().Message();
      EXPECT_EQ(ReadText(dst), pkg);
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ(calls.back(), (std::pair<int64_t, int64_t>(3000, 3000)));
    } else {
      ASSERT_FALSE(st.has_value());
      EXPECT_TRUE(st.error().Message().starts_with(c.want)) << st.error().Message();
      EXPECT_EQ(st.error().Is(errPackageMismatch), c.mismatch);
      EXPECT_FALSE(fs::exists(dst));
    }
    EXPECT_EQ(ReadText(part), c.part_after);
    auto seen = svc.Seen();
    if (c.range == "-") {
      EXPECT_TRUE(seen.empty());
    } else {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].range, c.range);
      EXPECT_EQ(seen[0].if_range, c.range.empty() ? "" : "\"" + m.SHA256 + "\"");
    }
    const size_t n = std::min(c.first_calls.size(), calls.size());
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + static_cast<long>(n)), c.first_calls);
  }
}

// A server that sends 300 KiB more than announced: the piece that would cross the size is not
// written, so the partial file never holds a byte past it, and then it is gone.
TEST_F(DownloadTest, NoBytePastTheAnnouncedSize) {
  const std::string big = testing::Package(200 << 10);
  const Update u = testing::AsUpdate(testing::SampleManifest(key, big));
  testing::Service svc;
  svc.server.Get(kDownloadPath, [&](const httplib::Request&, httplib::Response& res) {
    testing::ServeChunked(res, 200, big + std::string(300 << 10, 'y'), std::string::npos, 48 << 10);
  });
  svc.Start();
  int64_t most = 0;
  auto st = MakeClient(svc.Base()).Download({}, u, dst, [&](int64_t held, int64_t) {
    most = std::max({most, held, static_cast<int64_t>(fs::file_size(part))});
  });
  ASSERT_FALSE(st.has_value());
  EXPECT_TRUE(st.error().Is(errPackageMismatch));
  EXPECT_TRUE(st.error().Message().starts_with("the package does not match the manifest")) << st.error().Message();
  EXPECT_GT(most, 0);
  EXPECT_LE(most, u.Size);
  EXPECT_FALSE(fs::exists(part));
  EXPECT_FALSE(fs::exists(dst));
}

TEST_F(DownloadTest, ShortAnswerResumesOnTheNextCall) {
  testing::Service svc;
  std::atomic<int> calls = 0;
  svc.server.Get(kDownloadPath, [&](const httplib::Request& req, httplib::Response& res) {
    if (calls++ == 0) {
      testing::ServeChunked(res, 200, pkg.substr(0, 1500));
    } else {
      Honest(pkg)(req, res);
    }
  });
  svc.Start();
  Client client = MakeClient(svc.Base());
  auto st = client.Download({}, m, dst);
  ASSERT_FALSE(st.has_value());
  EXPECT_EQ(st.error().Message(), "updater: download ends at 1500 of 3000 bytes");
  ASSERT_TRUE(client.Download({}, m, dst).has_value());
  EXPECT_EQ(ReadText(dst), pkg);
  auto seen = svc.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].range, "bytes=1500-");
}

TEST_F(DownloadTest, MatchingFileIsLeftAlone) {
  testing::Service svc;
  svc.server.Get(kDownloadPath, Honest(pkg));
  svc.Start();
  WriteText(dst, pkg);
  int calls = 0;
  ASSERT_TRUE(MakeClient(svc.Base()).Download({}, m, dst, [&](int64_t, int64_t) { ++calls; }).has_value());
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(svc.Seen().empty());
  // A final file that does not match is fetched again and replaced.
  WriteText(dst, std::string(3000, 'o'));
  ASSERT_TRUE(MakeClient(svc.Base()).Download({}, m, dst).has_value());
  EXPECT_EQ(ReadText(dst), pkg);
  EXPECT_EQ(svc.Seen().size(), 1u);
}

// The client's limit covers the body too: a stalled transfer breaks off, keeps what arrived and
// resumes from it.
TEST_F(DownloadTest, StalledTransferBreaksOffAtTheLimitAndResumes) {
  testing::Service svc;
  auto release = std::make_shared<std::atomic<bool>>(false);
  std::atomic<int> calls = 0;
  svc.server.Get(kDownloadPath, [&, stall = Stalling(pkg, 1200, release)](const httplib::Request& req,
                                                                            httplib::Response& res) {
    return calls++ == 0 ? stall(req, res) : Honest(pkg)(req, res);
  });
  svc.Start();
  Client client = MakeClient(svc.Base(), HttpClient(std::chrono::seconds(1)));
  const auto start = std::chrono::steady_clock::now();
  auto st = client.Download({}, m, dst);
  const auto took = std::chrono::steady_clock::now() - start;
  *release = true;
  ASSERT_FALSE(st.has_value());
  EXPECT_TRUE(st.error().Message().starts_with("updater: download interrupted at 1200 of 3000 bytes: "))
      << st.error().Message();
  EXPECT_LT(took, std::chrono::seconds(4));
  EXPECT_EQ(ReadText(part), pkg.substr(0, 1200));
  ASSERT_TRUE(client.Download({}, m, dst).has_value());
  EXPECT_EQ(ReadText(dst), pkg);
  EXPECT_EQ(svc.Seen().back().range, "bytes=1200-");
}

// The caller's deadline or stop breaks off a transfer in progress; what arrived stays.
TEST_F(DownloadTest, ContextEndBreaksOffTheTransfer) {
  testing::Service svc;
  auto release = std::make_shared<std::atomic<bool>>(false);
  svc.server.Get(kDownloadPath, Stalling(pkg, 700, release));
  svc.Start();
  Client client = MakeClient(svc.Base());
  struct Case {
    const char* name;
    bool by_stop;
    const common::Sentinel* want;
  } cases[] = {{"deadline", false, &common::ErrDeadlineExceeded}, {"stop", true, &common::ErrCanceled}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path() / "updates");
    std::stop_source stop;
    std::optional<common::Context::Clock::time_point> deadline;
    if (!c.by_stop) deadline = common::Context::Clock::now() + std::chrono::milliseconds(500);
    // The stop comes from another thread once the first bytes are held, as a caller's would.
    std::atomic<bool> arrived = false;
    std::jthread stopper([&] {
      arrived.wait(false);
      if (c.by_stop) stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    auto st = client.Download(common::Context(deadline, stop.get_token()), m, dst, [&](int64_t held, int64_t) {
      if (held == 700) {
        arrived = true;
        arrived.notify_one();
      }
    });
    if (!arrived) {
      arrived = true;
      arrived.notify_one();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_FALSE(st.has_value());
    EXPECT_TRUE(st.error().Message().starts_with("updater: download interrupted at 700 of 3000 bytes: "))
        << st.error().Message();
    EXPECT_TRUE(st.error().Is(*c.want)) << st.error().Message();
    EXPECT_EQ(ReadText(part), pkg.substr(0, 700));
  }
  *release = true;
}

TEST_F(DownloadTest, CancelledOrUnreachableKeepsThePartialFile) {
  WriteText(part, pkg.substr(0, 1000));
  std::stop_source stop;
  stop.request_stop();
  auto st = MakeClient("http://127.0.0.1:1").Download(common::Context(std::nullopt, stop.get_token()), m, dst);
  ASSERT_FALSE(st.has_value());
  EXPECT_EQ(st.error().Message(), "updater: download failed: context canceled");
  EXPECT_TRUE(st.error().Is(common::ErrCanceled));
  EXPECT_EQ(ReadText(part), pkg.substr(0, 1000));
}

}  // namespace
}  // namespace quev::updater
