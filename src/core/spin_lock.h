#pragma once
// The event slots' lock: 1 means free. Taking it decrements; whoever brings it
// to exactly 0 owns it. The others wait until it is positive again and retry.
// Held only for a few loads and stores, never across a call.

#include <atomic>
#include <cstdint>

namespace bz {

class SpinLock {
 public:
  void lock() noexcept {
    while (state_.fetch_sub(1, std::memory_order_acquire) - 1 != 0) {
      while (state_.load(std::memory_order_relaxed) <= 0) Pause();
    }
  }
  void unlock() noexcept { state_.store(1, std::memory_order_release); }
  bool IsFree() const noexcept { return state_.load(std::memory_order_relaxed) == 1; }

 private:
  static void Pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  std::atomic<int32_t> state_{1};
};

}  // namespace bz
