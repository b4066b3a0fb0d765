#pragma once
// The fixture service as a child process of a benchmark, on a port the
// system picks; stopped when the object dies.

#include <sys/types.h>

#include <string>
#include <vector>

namespace bz::bench {

class FixtureProcess {
 public:
  // Starts the service with these options and waits for its first line.
  // Throws std::runtime_error when it does not start.
  explicit FixtureProcess(const std::vector<std::string>& options);
  ~FixtureProcess();
  FixtureProcess(const FixtureProcess&) = delete;
  FixtureProcess& operator=(const FixtureProcess&) = delete;

  // "http://127.0.0.1:PORT".
  const std::string& BaseUrl() const { return baseUrl_; }

 private:
  void Stop();

  pid_t pid_ = 0;
  int output_ = -1;
  std::string baseUrl_;
};

}  // namespace bz::bench
