// Signals between the link's threads: an event set once, and a one-slot poke.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quev::link {

// Set once, never cleared; waiters wake when it is set.
class Event {
 public:
  void Set() {
    {
      std::lock_guard lock(mu_);
      set_ = true;
    }
    cv_.notify_all();
  }
  bool IsSet() const {
    std::lock_guard lock(mu_);
    return set_;
  }
  // True when set within d.
  template <class Rep, class Period>
  bool WaitFor(std::chrono::duration<Rep, Period> d) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, d, [&] { return set_; });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool set_ = false;
};

// Room for one signal: Notify never waits and a second signal before Take is dropped.
class Poke {
 public:
  void Notify() {
    {
      std::lock_guard lock(mu_);
      full_ = true;
    }
    cv_.notify_all();
  }
  // Takes the signal when there is one.
  bool Take() {
    std::lock_guard lock(mu_);
    bool was = full_;
    full_ = false;
    return was;
  }
  // Takes the signal when one comes within d.
  template <class Rep, class Period>
  bool WaitFor(std::chrono::duration<Rep, Period> d) {
    std::unique_lock lock(mu_);
    if (!cv_.wait_for(lock, d, [&] { return full_; })) return false;
    full_ = false;
    return true;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool full_ = false;
};

}  // namespace quev::link
