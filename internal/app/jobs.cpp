// The keyed job runner: one worker thread per job, a bounded queue of finished jobs.
#include "app/jobs.hpp"

#include <exception>
#include <system_error>
#include <thread>

namespace quev::app {

Jobs::Jobs(std::function<void(const common::Error&)> onError, Mode mode)
    : onError_(std::move(onError)), mode_(mode), shared_(std::make_shared<Shared>()) {}

Jobs::~Jobs() {
  std::unique_lock lock(shared_->mu);
  shared_->closed = true;
  shared_->room.notify_all();
  shared_->idle.wait(lock, [&] { return shared_->workers == 0; });
  // Unpolled results go here, on the owner's thread, not with the last worker's reference.
  std::deque<Result> dropped;
  dropped.swap(shared_->results);
  lock.unlock();
}

void Jobs::Run(const std::string& key, Work work) {
  {
    std::lock_guard lock(mu_);
    auto it = running_.find(key);
    if (it != running_.end() && it->second) {
      pending_.insert_or_assign(key, std::move(work));
      return;
    }
    running_.insert_or_assign(key, true);
  }
  Start(key, std::move(work));
}

void Jobs::Start(const std::string& key, Work work) {
  if (mode_ == Mode::Synchronous) {
    Exec(shared_, key, work, onError_, false);
    return;
  }
  {
    std::lock_guard lock(shared_->mu);
    ++shared_->workers;
  }
  auto body = [shared = shared_, key, work = std::move(work), &onError = onError_]() mutable {
    // The closure and what it captured (scenes, buffers) go before the runner may end: ~Jobs
    // returns once the count is down, and the thread's own callable outlives that.
    Work w = std::move(work);
    Exec(shared, key, w, onError, true);
    w = nullptr;
    std::lock_guard lock(shared->mu);
    --shared->workers;
    shared->idle.notify_all();
  };
  try {
    std::thread(body).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the job runs here, and its result never waits for room.
    {
      std::lock_guard lock(shared_->mu);
      --shared_->workers;
    }
    Exec(shared_, key, work, onError_, false);
  }
}

void Jobs::Exec(const std::shared_ptr<Shared>& shared, const std::string& key, const Work& work,
                const std::function<void(const common::Error&)>& onError, bool mayWait) {
  const auto start = std::chrono::steady_clock::now();
  ApplyStep apply;
  std::string failure;
  bool failed = false;
  try {
    apply = work();
  } catch (const std::exception& e) {
    failed = true;
    failure = e.what();
  } catch (...) {
    failed = true;
    failure = "unknown failure";
  }
  if (failed) {
    // The apply step runs inside Poll, while the runner and its handler exist.
    apply = [err = common::Errorf("{}: {}", key, failure), &onError] {
      if (onError) onError(err);
    };
  }
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  Result r{key, std::move(apply), static_cast<double>(us.count()) / 1000.0};
  std::unique_lock lock(shared->mu);
  if (mayWait) {
    shared->room.wait(lock, [&] { return shared->closed || shared->results.size() < kJobQueueCapacity; });
    if (shared->closed) return;
  }
  shared->results.push_back(std::move(r));
}

std::vector<JobTiming> Jobs::Poll() {
  std::vector<JobTiming> timings;
  for (;;) {
    Result r;
    {
      std::lock_guard lock(shared_->mu);
      if (shared_->results.empty()) break;
      r = std::move(shared_->results.front());
      shared_->results.pop_front();
      shared_->room.notify_one();
    }
    if (r.apply) r.apply();
    timings.push_back({r.key, r.ms});
    Work next;
    bool again = false;
    {
      std::lock_guard lock(mu_);
      if (auto it = pending_.find(r.key); it != pending_.end()) {
        next = std::move(it->second);
        pending_.erase(it);
        again = true;
      } else {
        running_.insert_or_assign(r.key, false);
      }
    }
    if (again) Start(r.key, std::move(next));
  }
  return timings;
}

bool Jobs::Busy(std::string_view key) const {
  std::lock_guard lock(mu_);
  auto it = running_.find(key);
  return it != running_.end() && it->second;
}

bool Jobs::AnyBusy() const {
  std::lock_guard lock(mu_);
  for (const auto& [key, on] : running_)
    if (on) return true;
  return false;
}

}  // namespace quev::app
