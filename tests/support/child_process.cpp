#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/address_space_cap.h"

namespace bz::test {
namespace {

// Enough for the work's own buffers; far less than a runaway read wants.
constexpr size_t kChildHeadroom = size_t{256} << 20;

[[noreturn]] void RunChild(int output, const std::function<std::string()>& work) {
  if (kCanCapAddressSpace && !CapAddressSpace(kChildHeadroom)) _exit(2);
  std::string result;
  // An exception must not reach the test framework in the child, which
  // would go on to run the rest of the tests there.
  try {
    result = work();
  } catch (...) {
    _exit(4);
  }
  for (size_t at = 0; at < result.size();) {
    const ssize_t written = write(output, result.data() + at, result.size() - at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) _exit(3);
    at += static_cast<size_t>(written);
  }
  _exit(0);
}

}  // namespace

std::optional<std::string> ResultInChild(std::chrono::milliseconds limit, const std::function<std::string()>& work) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    RunChild(ends[1], work);
  }
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return std::nullopt;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + limit;
  std::string result;
  bool ended = false;  // the child closed its end: it returned or died
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd ready{ends[0], POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char chunk[4096];
    const ssize_t count = read(ends[0], chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) ended = true;
    else result.append(chunk, static_cast<size_t>(count));
  }
  close(ends[0]);
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

}  // namespace bz::test
