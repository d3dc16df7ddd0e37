// Process start: arguments pass untouched, exits are collected, detached children leave us.
#include "common/process.hpp"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string_view>
#include <thread>

#include "common/temp_dir.hpp"

namespace quev::common {
namespace {

namespace fs = std::filesystem;
const std::string kHelper = QUEV_PROCESS_HELPER;

// True once /proc holds no entry (not even a zombie) for pid, within the timeout.
bool GoneWithin(pid_t pid, std::chrono::seconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  const fs::path entry = fs::path("/proc") / std::to_string(pid);
  while (fs::exists(entry)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(Process, ArgumentsReachTheProgramUntouched) {
  // Text a shell would split, expand or run stays one argument each.
  std::vector<std::string> args = {"two words", "$HOME", "a;echo b", "'q'\"", "*", ""};
  std::vector<std::string> argv = {kHelper, "echo"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto child = Spawn(argv, true);
  ASSERT_TRUE(child) << child.error().Message();
  auto st = child->Wait();
  ASSERT_TRUE(st) << st.error().Message();
  EXPECT_EQ(st->Code, 0);
  std::string want;
  for (const auto& a : args) want += a + "\n";
  EXPECT_EQ(child->Output(), want);
}

TEST(Process, ExitStatusIsReported) {
  struct Case {
    std::vector<std::string> args;
    int code, signal;
  } cases[] = {
      {{"exit", "0"}, 0, 0},
      {{"exit", "7"}, 7, 0},
      {{"signal"}, -1, SIGTERM},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {kHelper};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto child = Spawn(argv);
    ASSERT_TRUE(child) << c.args[0];
    auto st = child->Wait();
    ASSERT_TRUE(st) << c.args[0];
    EXPECT_EQ(st->Code, c.code) << c.args[0];
    EXPECT_EQ(st->Signal, c.signal) << c.args[0];
    EXPECT_FALSE(child->Wait()) << "a second wait has no process";
  }
}

TEST(Process, InputReachesTheChildAndEnds) {
  const struct {
    const char* mode;
    std::string input;
    int code;
    std::string out;
  } cases[] = {
      {"cat", "secret\n", 0, "secret\n"},
      {"cat", "", 0, ""},
      {"exit", "unread", 0, ""},  // a child that never reads: no SIGPIPE here
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {kHelper, c.mode};
    if (std::string_view(c.mode) == "exit") argv.push_back("0");
    auto child = SpawnWithInput(argv, c.input, true);
    ASSERT_TRUE(child) << child.error().Message();
    auto st = child->Wait();
    ASSERT_TRUE(st);
    EXPECT_EQ(st->Code, c.code) << c.mode;
    EXPECT_EQ(child->Output(), c.out) << c.mode;
  }
  EXPECT_FALSE(SpawnWithInput({kHelper, "cat"}, std::string(kMaxSpawnInput + 1, 'x')));
}

TEST(Process, StandardErrorJoinsTheOutputOnRequest) {
  for (bool both : {false, true}) {
    auto child = Spawn({kHelper, "both"}, true, both);
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->Wait());
    EXPECT_EQ(child->Output(), both ? "out\nerr\n" : "out\n");
  }
}

TEST(Process, OnlyTheTailOfALongOutputIsKept) {
  // 100 MiB, then the line that matters.
  auto child = Spawn({"/bin/sh", "-c", "head -c 104857600 /dev/zero; echo boom; exit 3"}, true);
  ASSERT_TRUE(child);
  auto st = child->Wait(std::chrono::seconds(60));
  ASSERT_TRUE(st);
  EXPECT_EQ(st->Code, 3);
  EXPECT_EQ(child->Output().size(), Child::kOutputKeep);
  EXPECT_TRUE(std::string_view(child->Output()).ends_with(std::string(10, '\0') + "boom\n"));
}

TEST(Process, AWaitWithALimitKillsTheChildWhenItIsUp) {
  struct Case {
    std::vector<std::string> args;
    bool timedOut;
    int code, signal;
  } cases[] = {
      {{"sleep", "30"}, true, -1, SIGKILL},
      {{"exit", "4"}, false, 4, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {kHelper};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    for (bool captured : {true, false}) {
      auto child = Spawn(argv, captured);
      ASSERT_TRUE(child);
      const pid_t pid = child->Pid();
      const auto start = std::chrono::steady_clock::now();
      auto st = child->Wait(std::chrono::milliseconds(300));
      ASSERT_TRUE(st) << st.error().Message();
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.args[0];
      EXPECT_EQ(st->TimedOut, c.timedOut) << c.args[0];
      EXPECT_EQ(st->Code, c.code) << c.args[0];
      EXPECT_EQ(st->Signal, c.signal) << c.args[0];
      EXPECT_TRUE(GoneWithin(pid, std::chrono::seconds(5))) << "reaped";
    }
  }
}

TEST(Process, StartFailuresAreTheBareCause) {
  TempDir dir;
  fs::path plain = dir.path() / "not-executable";
  std::ofstream(plain) << "data";
  struct Case {
    std::vector<std::string> argv;
    std::string message;
  } cases[] = {
      {{(dir.path() / "missing").string()}, "no such file or directory"},
      {{plain.string()}, "permission denied"},
      {{}, "empty command line"},
  };
  for (const auto& c : cases) {
    auto child = Spawn(c.argv);
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error().Message(), c.message);
    auto detached = SpawnDetached(c.argv);
    ASSERT_FALSE(detached);
    EXPECT_EQ(detached.error().Message(), c.message);
  }
  EXPECT_TRUE(Spawn({(dir.path() / "missing").string()}).error().Is(ErrNotExist));
}

TEST(Process, DetachedChildHasItsOwnSessionAndNoInput) {
  TempDir dir;
  fs::path facts = dir.path() / "facts";
  std::promise<ExitStatus> exited;
  auto pid = SpawnDetached({kHelper, "facts", facts.string()}, [&](ExitStatus st) { exited.set_value(st); });
  ASSERT_TRUE(pid) << pid.error().Message();
  auto done = exited.get_future();
  ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(done.get().Code, 0);
  EXPECT_TRUE(GoneWithin(*pid, std::chrono::seconds(10))) << "zombie left";

  int sid = 0;
  std::string in;
  std::ifstream(facts) >> sid >> in;
  EXPECT_EQ(sid, *pid) << "the child leads a session of its own";
  EXPECT_NE(sid, int(::getsid(0)));
  EXPECT_EQ(in, "/dev/null");
}

TEST(Process, ChildDroppedUnwaitedLeavesNoZombie) {
  pid_t pid = -1;
  {
    auto child = Spawn({kHelper, "exit", "0"}, true);
    ASSERT_TRUE(child);
    pid = child->Pid();
  }
  EXPECT_TRUE(GoneWithin(pid, std::chrono::seconds(30)));
}

}  // namespace
}  // namespace quev::common
