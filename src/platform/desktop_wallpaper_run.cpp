#include "platform/desktop_wallpaper_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <utility>

#include "platform/file_descriptor.h"

extern char** environ;

namespace bz::platform {
namespace {

constexpr std::chrono::seconds kTimeLimit{10};

// A started program, the first of its own process group, that is killed
// with every process it started in that group when it was not waited for.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    Wait();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Waits for the end and answers whether the exit status was 0.
  bool Wait() {
    const pid_t pid = std::exchange(pid_, 0);
    int status = 0;
    pid_t waited;
    do waited = waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_;
};

struct SpawnActions {
  SpawnActions() { posix_spawn_file_actions_init(&value); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&value); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t value;
};

struct SpawnAttributes {
  SpawnAttributes() { posix_spawnattr_init(&value); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&value); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t value;
};

// The program's environment with the C.UTF-8 locale. The paths handed to a
// helper are UTF-8 and what it prints is read back: in a session without a
// UTF-8 locale (plain C), GLib's tools refuse a path such as the default
// download folder's ("Invalid byte sequence in conversion input").
std::vector<char*> HelperEnvironment() {
  constexpr std::string_view kUtf8Locale = "LC_ALL=C.UTF-8";
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (!std::string_view(*variable).starts_with("LC_ALL=")) environment.push_back(*variable);
  environment.push_back(const_cast<char*>(kUtf8Locale.data()));
  environment.push_back(nullptr);
  return environment;
}

// posix_spawnp rather than fork: the caller is one thread of many, and
// nothing but exec runs in the new process. Signals start with their
// default actions and unblocked, whatever this process did with them; the
// program leads a process group of its own, so that a hung one can be
// killed together with what it started.
pid_t Spawn(const std::vector<std::string>& arguments, int outputFd) {
  SpawnActions actions;
  SpawnAttributes attributes;
  sigset_t every;
  sigset_t none;
  sigfillset(&every);
  sigemptyset(&none);
  if (posix_spawn_file_actions_addopen(&actions.value, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_adddup2(&actions.value, outputFd, STDOUT_FILENO) != 0 ||
      posix_spawnattr_setsigdefault(&attributes.value, &every) != 0 ||
      posix_spawnattr_setsigmask(&attributes.value, &none) != 0 ||
      posix_spawnattr_setpgroup(&attributes.value, 0) != 0 ||
      posix_spawnattr_setflags(&attributes.value,
                               POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP) != 0)
    return -1;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> environment = HelperEnvironment();
  pid_t pid = -1;
  return posix_spawnp(&pid, argv[0], &actions.value, &attributes.value, argv.data(), environment.data()) == 0 ? pid
                                                                                                             : -1;
}

// Appends what the pipe holds now; false once it is closed or broken.
bool ReadAvailable(int fd, std::string& text) {
  char block[4096];
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got > 0) {
      text.append(block, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return got < 0 && errno == EAGAIN;
    }
  }
}

}  // namespace

std::optional<std::string> RunHelperProgram(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  const FileDescriptor output(ends[0]);
  FileDescriptor childOutput(ends[1]);
  const pid_t pid = Spawn(arguments, childOutput.get());
  childOutput.Close();
  if (pid < 0) return std::nullopt;
  Child child(pid);
  // Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage.
  const FileDescriptor ended(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  if (ended.get() < 0 || fcntl(output.get(), F_SETFL, O_NONBLOCK) != 0) return std::nullopt;

  // The end of the program, not the end of its output, decides: a helper
  // may leave a process behind that keeps the pipe open.
  std::string text;
  bool outputOpen = true;
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd watched[2] = {{ended.get(), POLLIN, 0}, {outputOpen ? output.get() : -1, POLLIN, 0}};
    if (poll(watched, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return std::nullopt;
    if (watched[1].revents != 0) outputOpen = ReadAvailable(output.get(), text);
    if (watched[0].revents != 0) break;
  }
  if (outputOpen) ReadAvailable(output.get(), text);
  if (!child.Wait()) return std::nullopt;
  return text;
}

bool HelperSucceeds(const std::vector<std::string>& arguments) { return RunHelperProgram(arguments).has_value(); }

std::vector<std::string_view> OutputLines(std::string_view output) {
  std::vector<std::string_view> lines;
  while (!output.empty()) {
    const size_t end = std::min(output.find('\n'), output.size());
    if (end > 0) lines.push_back(output.substr(0, end));
    output.remove_prefix(std::min(end + 1, output.size()));
  }
  return lines;
}

}  // namespace bz::platform
