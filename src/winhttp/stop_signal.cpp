#include "winhttp/stop_signal.h"

namespace bz::winhttp {

void StopSignal::Raise() {
  raised_.store(true, std::memory_order_release);
  const std::lock_guard lock(mutex_);
  // The one libcurl call made for another thread's handle, and meant to be.
  if (multi_ != nullptr) curl_multi_wakeup(multi_);
}

void StopSignal::Attach(CURLM* multi) {
  const std::lock_guard lock(mutex_);
  multi_ = multi;
}

void StopSignal::Detach() {
  const std::lock_guard lock(mutex_);
  multi_ = nullptr;
}

}  // namespace bz::winhttp
