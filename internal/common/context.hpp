// Cancellation context of a blocking call: an optional deadline and a stop request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

#include "common/error.hpp"

namespace quev::common {

inline constexpr Sentinel ErrDeadlineExceeded{"context deadline exceeded"};
inline constexpr Sentinel ErrCanceled{"context canceled"};

struct Context {
  using Clock = std::chrono::steady_clock;

  std::optional<Clock::time_point> deadline;
  std::stop_token stop;

  static Context Background() { return {}; }
  static Context WithTimeout(Clock::duration d, std::stop_token stop = {}) { return {Clock::now() + d, std::move(stop)}; }

  // ErrCanceled once a stop was requested, ErrDeadlineExceeded once the deadline passed.
  Status Err() const {
    if (stop.stop_requested()) return Fail(ErrCanceled);
    if (deadline && Clock::now() >= *deadline) return Fail(ErrDeadlineExceeded);
    return {};
  }

  // Waits on cv until pred holds or the context ends; returns pred's value at the end.
  template <class Pred>
  bool Wait(std::condition_variable_any& cv, std::unique_lock<std::mutex>& lock, Pred pred) const {
    if (deadline) return cv.wait_until(lock, stop, *deadline, std::move(pred));
    return cv.wait(lock, stop, std::move(pred));
  }
};

}  // namespace quev::common
