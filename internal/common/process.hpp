// Starting other programs: an argument vector handed to posix_spawn, never a shell.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"

namespace quev::common {

struct ExitStatus {
  int Code = -1;   // the exit code; -1 when a signal ended the process
  int Signal = 0;  // the signal that ended it; 0 when it exited
  bool TimedOut = false;  // killed by Wait when its time was up
};

// A started child that is not detached. Destroying it without Wait leaves no zombie: a
// background thread collects its exit then.
class Child {
 public:
  Child() = default;
  Child(pid_t pid, int out) : pid_(pid), out_(out) {}
  Child(Child&& o) noexcept;
  Child& operator=(Child&& o) noexcept;
  ~Child();

  pid_t Pid() const { return pid_; }
  // Reads captured standard output to its end, then waits for the process to end. Once.
  Result<ExitStatus> Wait();
  // The same, killing the process (SIGKILL) once limit has passed.
  Result<ExitStatus> Wait(std::chrono::milliseconds limit);
  // The last kOutputKeep bytes of standard output as read by Wait (when it was captured); the
  // rest is read and dropped, so a chatty child cannot grow this process without bound.
  const std::string& Output() const { return output_; }
  static constexpr size_t kOutputKeep = 64 * 1024;

 private:
  void Release();

  pid_t pid_ = -1;
  int out_ = -1;
  std::string output_;
};

// argv[0] is the program: a path, or a name looked up in PATH when it holds no slash. The error
// is the bare cause ("no such file or directory"); callers put the program in front of it.
// With captureStdout, standard output goes into a pipe that Wait reads; withStderr sends
// standard error into the same pipe.
Result<Child> Spawn(const std::vector<std::string>& argv, bool captureStdout = false, bool withStderr = false);

// As Spawn, with input written to the child's standard input, which then ends. The input must
// fit a pipe's buffer (a password, a line of text).
inline constexpr size_t kMaxSpawnInput = 4096;
Result<Child> SpawnWithInput(const std::vector<std::string>& argv, std::string_view input, bool captureStdout = false,
                             bool withStderr = false);

// Starts the program in a session of its own with standard input from /dev/null and returns its
// process id. A background thread collects its exit and then calls onExit, when given.
Result<pid_t> SpawnDetached(const std::vector<std::string>& argv,
                            std::function<void(ExitStatus)> onExit = {});

}  // namespace quev::common
