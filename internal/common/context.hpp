// The end of a piece of work: an optional deadline and a stop signal, handed down to what it calls.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>

#include "common/error.hpp"

namespace quev::common {

inline constexpr Sentinel ErrCanceled{"context canceled"};
inline constexpr Sentinel ErrDeadlineExceeded{"context deadline exceeded"};

class Context {
 public:
  using Clock = std::chrono::steady_clock;

  // Never ends.
  Context() = default;
  Context(std::optional<Clock::time_point> deadline, std::stop_token stop)
      : deadline_(deadline), stop_(std::move(stop)) {}

  static Context WithTimeout(Clock::duration d, std::stop_token stop = {}) {
    return Context(Clock::now() + d, std::move(stop));
  }
  // The same stop signal with the earlier of the two deadlines.
  Context WithDeadline(Clock::time_point t) const {
    return Context(deadline_ && *deadline_ < t ? *deadline_ : t, stop_);
  }

  const std::optional<Clock::time_point>& Deadline() const { return deadline_; }
  const std::stop_token& StopToken() const { return stop_; }

  // Why the work must end (ErrCanceled or ErrDeadlineExceeded), or success while it may go on.
  Status Err() const {
    if (stop_.stop_requested()) return Fail(ErrCanceled);
    if (deadline_ && Clock::now() >= *deadline_) return Fail(ErrDeadlineExceeded);
    return {};
  }
  bool Done() const { return !Err(); }

 private:
  std::optional<Clock::time_point> deadline_;
  std::stop_token stop_;
};

}  // namespace quev::common
