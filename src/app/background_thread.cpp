#include "app/background_thread.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

namespace bz {
namespace {

// Constant-initialised and trivially destroyed: threads still count at exit.
constinit std::atomic<int> running{0};

}  // namespace

bool StartBackgroundThread(std::function<void()> work) {
  // Counted before the thread exists, so that it is never running uncounted.
  running.fetch_add(1, std::memory_order_acq_rel);
  try {
    std::thread([work = std::move(work)]() mutable {
      // What the work holds goes before the thread stops counting.
      std::exchange(work, nullptr)();
      running.fetch_sub(1, std::memory_order_acq_rel);
    }).detach();
    return true;
  } catch (const std::system_error&) {
    running.fetch_sub(1, std::memory_order_acq_rel);
    return false;
  }
}

bool BackgroundThreadsRunning() { return running.load(std::memory_order_acquire) > 0; }

}  // namespace bz
