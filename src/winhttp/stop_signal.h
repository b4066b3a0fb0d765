#pragma once
// How a request's handle, closed on one thread, ends the call that another
// thread is making with it: closing a request ends whatever it is waiting for
// at once, as the system library does. The transfer under way names its
// libcurl multi handle here so that its wait can be woken; the closing thread
// raises the signal and wakes it.

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace bz::winhttp {

class StopSignal {
 public:
  void Raise();
  bool raised() const { return raised_.load(std::memory_order_acquire); }

  // Between these two, a raise wakes `multi` from its poll.
  void Attach(CURLM* multi);
  void Detach();

 private:
  std::atomic<bool> raised_{false};
  std::mutex mutex_;  // keeps the multi handle alive while it is woken
  CURLM* multi_ = nullptr;
};

}  // namespace bz::winhttp
