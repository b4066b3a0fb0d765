/*
 * Spawns the service with its standard output on a pipe and takes the base URL from the first line
 * it writes, so a constructed object means the service has announced its address. Stop ends the
 * child and closes the pipe.
 */
#include "fixture_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace bz::bench {
namespace {

constexpr char kListeningPrefix[] = "listening on ";

std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

}  // namespace

FixtureProcess::FixtureProcess(const std::vector<std::string>& options) {
  std::vector<std::string> arguments{BZ_FIXTURE_SERVICE};
  arguments.insert(arguments.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must go, or a child that dies early would leave ReadLine
  // waiting forever instead of seeing end of file.
  close(ends[1]);
  output_ = ends[0];
  if (failed != 0) {
    pid_ = 0;
    close(output_);
    throw std::runtime_error("cannot start " + arguments[0]);
  }
  const std::string line = ReadLine(output_);
  if (!line.starts_with(kListeningPrefix)) {
    // A constructor that throws gets no destructor call, so the child is stopped here.
    Stop();
    throw std::runtime_error("the fixture service said \"" + line + "\"");
  }
  baseUrl_ = line.substr(sizeof kListeningPrefix - 1);
}

FixtureProcess::~FixtureProcess() { Stop(); }

void FixtureProcess::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  if (output_ >= 0) close(output_);
  output_ = -1;
}

}  // namespace bz::bench
