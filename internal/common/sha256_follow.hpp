// The SHA-256 digest of a buffer that one thread fills from its front, hashed on a second thread
// while the filling goes on.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "common/sha256.hpp"

namespace quev::common {

// The filling thread reports how far the buffer is final; the second thread starts with the
// first report of at least one step and hashes up to each reported mark. A buffer that never
// reaches a step is hashed by Finish on the calling thread, as is all of it when no thread can
// be started. The digest is the one Sha256 gives for the same bytes.
class Sha256Follower {
 public:
  // Reports closer together than step bytes wake the second thread only once per step.
  explicit Sha256Follower(size_t step = size_t{1} << 20);
  // Waits for the second thread; its digest is dropped.
  ~Sha256Follower();
  Sha256Follower(const Sha256Follower&) = delete;
  Sha256Follower& operator=(const Sha256Follower&) = delete;

  // Bytes [0, n) at data are final and stay where they are until Finish or destruction; every
  // report names the same data and an n at least as large as the last.
  void Ready(const uint8_t* data, size_t n);
  // The digest of the n bytes at data, which start with every byte reported so far. Called once.
  Sha256Digest Finish(const uint8_t* data, size_t n);

 private:
  void Loop();
  void Stop();

  const size_t step_;
  size_t signalled_ = 0;  // the filling thread's last mark passed on
  bool alone_ = false;    // no second thread could be started
  std::mutex mu_;
  std::condition_variable wake_;
  const uint8_t* data_ = nullptr;
  size_t ready_ = 0;
  bool done_ = false;
  size_t hashed_ = 0;  // written by the second thread, read after it ended
  Sha256Stream stream_;
  std::thread thread_;
};

}  // namespace quev::common
