// Process start with posix_spawn, exit collection and captured output.
#include "common/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

extern char** environ;

namespace quev::common {
namespace {

ExitStatus Decode(int status) {
  ExitStatus e;
  if (WIFEXITED(status)) {
    e.Code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    e.Signal = WTERMSIG(status);
  }
  return e;
}

Result<ExitStatus> WaitPid(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Fail(SystemError("waitpid", std::to_string(pid), errno));
  }
  return Decode(status);
}

// Collects the exit on a thread of its own, so nobody has to wait and no zombie stays.
void Reap(pid_t pid, std::function<void(ExitStatus)> onExit) {
  std::thread([pid, onExit = std::move(onExit)] {
    auto st = WaitPid(pid);
    if (onExit) onExit(st.value_or(ExitStatus{}));
  }).detach();
}

// RAII for the spawn attribute and file action records.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

Result<pid_t> Start(const std::vector<std::string>& argv, bool detach, int stdoutFd, bool withStderr = false,
                    int stdinFd = -1) {
  if (argv.empty() || argv[0].empty()) return Fail(Error("empty command line"));
  SpawnSetup s;
  // The child starts with no blocked signals and SIGPIPE at its default, whatever this process
  // set for itself.
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&s.attr, &none);
  posix_spawnattr_setsigdefault(&s.attr, &defaults);
  if (detach) {
    flags |= POSIX_SPAWN_SETSID;
    posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawnattr_setflags(&s.attr, flags);
  if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&s.actions, stdinFd, 0);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&s.actions, stdoutFd, 1);
  if (stdoutFd >= 0 && withStderr) posix_spawn_file_actions_adddup2(&s.actions, stdoutFd, 2);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, args[0], &s.actions, &s.attr, args.data(), environ);
  if (rc != 0) return Fail(ErrnoError(rc));
  return pid;
}

// Appends and keeps only the last kOutputKeep bytes.
void keepTail(std::string& out, std::string_view more) {
  if (more.size() >= Child::kOutputKeep) {
    out.assign(more.substr(more.size() - Child::kOutputKeep));
    return;
  }
  const size_t total = out.size() + more.size();
  if (total > Child::kOutputKeep) out.erase(0, total - Child::kOutputKeep);
  out.append(more);
}

}  // namespace

Child::Child(Child&& o) noexcept
    : pid_(std::exchange(o.pid_, -1)), out_(std::exchange(o.out_, -1)), output_(std::move(o.output_)) {}

Child& Child::operator=(Child&& o) noexcept {
  if (this != &o) {
    Release();
    pid_ = std::exchange(o.pid_, -1);
    out_ = std::exchange(o.out_, -1);
    output_ = std::move(o.output_);
  }
  return *this;
}

Child::~Child() { Release(); }

void Child::Release() {
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  if (pid_ > 0) Reap(pid_, {});
  pid_ = -1;
}

Result<ExitStatus> Child::Wait() { return Wait(std::chrono::milliseconds::max()); }

Result<ExitStatus> Child::Wait(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return Fail(Error("no process to wait for"));
  using clock = std::chrono::steady_clock;
  const bool bounded = limit != std::chrono::milliseconds::max();
  const clock::time_point end = bounded ? clock::now() + limit : clock::time_point::max();
  bool killed = false;
  // The process is not reaped before the kill, so its id cannot belong to another one yet.
  auto expire = [&] {
    if (killed || !bounded || clock::now() < end) return false;
    ::kill(pid_, SIGKILL);
    killed = true;
    return true;
  };
  if (out_ >= 0) {
    char buf[65536];
    for (;;) {
      if (bounded) {
        if (expire()) break;  // what it still writes is not waited for
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
        pollfd p{out_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::clamp<int64_t>(left, 1, 1000)));
        if (r < 0 && errno != EINTR) break;
        if (r <= 0) continue;
      }
      ssize_t n = ::read(out_, buf, sizeof buf);
      if (n > 0) {
        keepTail(output_, std::string_view(buf, size_t(n)));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    ::close(out_);
    out_ = -1;
  }
  if (bounded) {
    int status = 0;
    for (;;) {
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        ExitStatus e = Decode(status);
        e.TimedOut = killed;
        return e;
      }
      if (r < 0 && errno != EINTR) return Fail(SystemError("waitpid", std::to_string(std::exchange(pid_, -1)), errno));
      if (!expire()) std::this_thread::sleep_for(std::chrono::milliseconds(killed ? 1 : 10));
    }
  }
  pid_t pid = std::exchange(pid_, -1);
  return WaitPid(pid);
}

Result<Child> Spawn(const std::vector<std::string>& argv, bool captureStdout, bool withStderr) {
  int pipefd[2] = {-1, -1};
  if (captureStdout && ::pipe2(pipefd, O_CLOEXEC) != 0) return Fail(SystemError("pipe", "stdout", errno));
  auto pid = Start(argv, false, pipefd[1], withStderr);
  if (pipefd[1] >= 0) ::close(pipefd[1]);
  if (!pid) {
    if (pipefd[0] >= 0) ::close(pipefd[0]);
    return Fail(pid.error());
  }
  return Child(*pid, pipefd[0]);
}

Result<Child> SpawnWithInput(const std::vector<std::string>& argv, std::string_view input, bool captureStdout,
                             bool withStderr) {
  if (input.size() > kMaxSpawnInput) return Fail(Error("input too long for the pipe"));
  int in[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0) return Fail(SystemError("pipe", "stdin", errno));
  int out[2] = {-1, -1};
  if (captureStdout && ::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return Fail(SystemError("pipe", "stdout", errno));
  }
  auto pid = Start(argv, false, out[1], withStderr, in[0]);
  if (out[1] >= 0) ::close(out[1]);
  if (!pid) {
    ::close(in[0]);
    ::close(in[1]);
    if (out[0] >= 0) ::close(out[0]);
    return Fail(pid.error());
  }
  // Written while this side still holds the read end, so a child that already ended raises no
  // SIGPIPE; the input fits the pipe's buffer, so the write never waits on the child.
  for (size_t done = 0; done < input.size();) {
    const ssize_t n = ::write(in[1], input.data() + done, input.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(in[1]);
  ::close(in[0]);
  return Child(*pid, out[0]);
}

Result<pid_t> SpawnDetached(const std::vector<std::string>& argv, std::function<void(ExitStatus)> onExit) {
  auto pid = Start(argv, true, -1);
  if (!pid) return pid;
  Reap(*pid, std::move(onExit));
  return pid;
}

}  // namespace quev::common
