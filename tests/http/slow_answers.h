#pragma once
// Answers that take their time, for the tests of time-outs: a body that
// trickles in a byte at a time, and a body that never comes. Their handlers
// wait on a Gate, which the test opens when it is done, so that stopping the
// server never waits for a slow answer to run its course.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "support/test_server.h"

namespace bz::test {

class Gate {
 public:
  Gate() = default;
  ~Gate() { Open(); }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  void Open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // Waits `time`; false when the gate opened meanwhile.
  bool Wait(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    return !opened_.wait_for(lock, time, [this] { return open_; });
  }
  void AwaitOpen() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// At `path`: the header lines at once, then the bytes of `body` one by one,
// each after a pause of `gap`. The Content-Length is the body's.
inline void ServeDrip(TestServer& server, const std::string& path, const std::string& body,
                      std::chrono::milliseconds gap, Gate& gate) {
  server.server().Get(path, [&gate, body, gap](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(body.size(), "application/octet-stream",
                             [&gate, body, gap](size_t offset, size_t, httplib::DataSink& sink) {
                               return gate.Wait(gap) && sink.write(body.data() + offset, 1);
                             });
  });
}

// At `path`: the header lines of a chunked answer, then silence until the
// gate opens.
inline void ServeSilence(TestServer& server, const std::string& path, Gate& gate) {
  server.server().Get(path, [&gate](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream",
                                     [&gate](size_t, httplib::DataSink&) {
                                       gate.AwaitOpen();
                                       return false;
                                     });
  });
}

}  // namespace bz::test
