#pragma once
// One line per request, "METHOD TARGET STATUS", appended to a file and
// flushed at once, so that a test can read it as soon as its answer came.

#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace bz::fixture {

class RequestLog {
 public:
  // Throws std::runtime_error when the file cannot be opened for appending.
  explicit RequestLog(const std::string& path);

  void Write(std::string_view method, std::string_view target, int status);

 private:
  std::mutex mutex_;
  std::ofstream file_;
};

}  // namespace bz::fixture
