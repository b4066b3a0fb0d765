/*
 * Lets tests act out a desktop session without a real one. StandIns fills a folder with shell
 * scripts named after desktop tools; each writes its name and arguments to a numbered file, which
 * Recorded reads back. Enter points PATH and the session variables at this pretend desktop.
 * BackgroundProgram starts a process in a group of its own, can wait for a line announcing that it
 * is ready, and kills the whole group when destroyed. DesktopManagerStandIn uses it to keep a
 * process with a chosen name running.
 */
#include "platform/desktop_stand_ins.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace bz::platform::test {
namespace fs = std::filesystem;

// Inside single quotes the shell treats every character as plain text except the quote itself. So
// each quote closes the text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

namespace {

void WriteScript(const fs::path& script, std::string_view text) {
  // The temporary stream is closed at the end of this statement, so the script is complete and no
  // longer open for writing when it is run.
  std::ofstream(script) << text;
  fs::permissions(script, fs::perms(0755));
}

// This process's environment with `changes` applied, as "NAME=value" texts.
std::vector<std::string> ChangedEnvironment(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    // Drops inherited entries that are about to change, so a name never appears twice. A change
    // without a value is not added back below, which unsets the variable.
    if (std::none_of(changes.begin(), changes.end(), [&](const auto& change) { return change.first == name; }))
      entries.emplace_back(text);
  }
  for (const auto& [name, value] : changes)
    if (value) entries.push_back(name + "=" + *value);
  return entries;
}

// The pointers lead into the given strings, which must stay alive and unchanged while the result
// is in use. The null at the end is what exec needs to find the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The first line written to `fd`, waiting at most `limit`.
std::optional<std::string> FirstLine(int fd, std::chrono::milliseconds limit) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (text.find('\n') == std::string::npos) {
    // Worked out afresh in each round, so interruptions and partial reads do not stretch the
    // limit. Rounding up makes a last 0.4 ms wait 1 ms instead of counting as no time left.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd watched = {fd, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char block[256];
    const ssize_t got = read(fd, block, sizeof block);
    // The writers closed the pipe, or reading failed, before a whole line came; an unfinished line
    // does not count.
    if (got <= 0) return std::nullopt;
    text.append(block, static_cast<size_t>(got));
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

void ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
  // Without the reset, the new guard would take the test's earlier value for the original, and the
  // old guard, destroyed after it, would overwrite the value just set.
  std::unique_ptr<bz::test::ScopedEnvironmentVariable>& variable = variables_[name];
  variable.reset();  // the value from before the test comes back first
  variable = std::make_unique<bz::test::ScopedEnvironmentVariable>(name, value);
}

// The process id keeps the names apart when several test processes run at the same time.
std::string OwnDisplay() { return ":bz-test-" + std::to_string(getpid()); }

StandIns::StandIns() {
  fs::create_directory(bin_);
  fs::create_directory(calls_);
}

void StandIns::AddScript(const std::string& program, std::string_view script) {
  // The call's number is claimed with an exclusive create, so that calls
  // at the same time get numbers of their own.
  const std::string calls = ShellQuoted(calls_.string());
  // set -C makes > fail on an existing file, so the loop counts up until it creates one; >| then
  // overwrites that file on purpose. Each text ends in a zero byte, which keeps empty arguments
  // and line breaks intact. Apart from /bin/sh, this part needs only what common shells have built
  // in, because Enter leaves nothing but the scripts on PATH.
  WriteScript(bin_ / program,
              "#!/bin/sh\n"
              "set -C\n"
              "n=0\n"
              "until { true > " +
                  calls + "/$n; } 2>/dev/null; do n=$((n+1)); done\n" +
                  "{ printf '%s\\0' \"${0##*/}\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } >| " + calls +
                  "/$n\n" + "set +C\n" + std::string(script));
}

void StandIns::Add(const std::string& program, int exitCode, std::string_view output) {
  // The output goes through as an argument to %s, so percent signs and backslashes in it are
  // printed as they are and no line break is added.
  AddScript(program, "printf '%s' " + ShellQuoted(output) + "\nexit " + std::to_string(exitCode) + "\n");
}

void StandIns::AddEveryTool() {
  // Here gsettings prints the same three key names whatever it is asked; the other tools print
  // nothing. All of them succeed.
  for (const char* tool : {"gsettings", "dbus-send", "xfconf-query", "pcmanfm-qt", "pcmanfm", "swaymsg", "feh"})
    Add(tool, 0, tool == std::string_view("gsettings") ? "picture-options\npicture-uri\npicture-uri-dark\n" : "");
}

void StandIns::Enter(const Desktop& desktop) {
  // PATH holds the scripts' folder alone, so a tool that was not added cannot be found, even if it
  // is installed on the machine.
  environment_.Set("PATH", bin_.string());
  environment_.Set("XDG_CURRENT_DESKTOP", desktop.currentDesktop);
  environment_.Set("DESKTOP_SESSION", desktop.session);
  environment_.Set("SWAYSOCK", desktop.swaySocket);
  environment_.Set("DISPLAY", desktop.display);
}

void StandIns::SetVariable(const std::string& name, const std::optional<std::string>& value) {
  environment_.Set(name, value);
}

Calls StandIns::Recorded() const {
  Calls calls;
  // Numbers are claimed from 0 without gaps, so the first missing file marks the end.
  for (int n = 0; fs::exists(calls_ / std::to_string(n)); ++n) {
    std::ifstream in(calls_ / std::to_string(n), std::ios::binary);
    const std::string record{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Call call;
    // Splits at the zero bytes: "feh", an empty text and "a" come back as three entries. The loop
    // relies on every text ending in a zero byte, so read the calls only after the programs have
    // finished writing them.
    for (size_t at = 0; at < record.size();) {
      const size_t end = record.find('\0', at);
      call.push_back(record.substr(at, end - at));
      at = end + 1;
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& arguments,
                                     const std::vector<std::pair<std::string, std::optional<std::string>>>& changes,
                                     std::optional<int> announcementFd) {
  int ends[2] = {-1, -1};
  // Both ends close on exec, so the program inherits neither; it gets only the copy made for it
  // below.
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  // Kept clear of the descriptor number the program is given, which must
  // be a copy so that it stays open across exec.
  const int writeEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, 100);
  close(ends[1]);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The copy made by dup2 does not close on exec, so the program finds the pipe open under exactly
  // this number.
  if (announcementFd) posix_spawn_file_actions_adddup2(&actions, writeEnd, *announcementFd);
  // Group 0 asks for a new group numbered after the process itself, which lets the destructor
  // reach the program's children too.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // argv takes pointers to writable characters, so the constant arguments are copied into strings
  // that live until the spawn is over.
  std::vector<std::string> argumentTexts = arguments;
  std::vector<std::string> environmentTexts = ChangedEnvironment(changes);
  std::vector<char*> argv = Pointers(argumentTexts);
  std::vector<char*> envp = Pointers(environmentTexts);
  pid_t pid = -1;
  // The program is looked up along this process's own PATH, not the one in changes. The arguments
  // must not be empty, since the first names the program.
  if (writeEnd >= 0 && posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // Must come before the wait below. While this process holds a write end, a program that dies
  // without a word would never show as end of file, and the wait would last the full 30 seconds.
  close(writeEnd);
  if (pid_ > 0 && announcementFd) announcement_ = FirstLine(ends[0], std::chrono::seconds(30));
  close(ends[0]);
}

BackgroundProgram::~BackgroundProgram() {
  // Nothing was started. Going on could signal the wrong processes, since kill with 0 reaches the
  // caller's own group.
  if (pid_ <= 0) return;
  // A negative number addresses the whole group, so helpers the program started end with it.
  kill(-pid_, SIGKILL);
  int status = 0;
  // Collects the program so that no zombie remains, trying again when a signal interrupts the
  // wait.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

DesktopManagerStandIn::DesktopManagerStandIn(
    const fs::path& folder, const std::string& program, const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes) {
  // The process takes its name from the script's file name; it says it is
  // ready once it runs, when the system shows its name and arguments.
  fs::create_directories(folder);
  const fs::path script = folder / program;
  // Descriptor 3 is closed before sleep starts, so sleep does not inherit the pipe. Running sleep
  // in the background and waiting keeps the shell itself alive under the script's name. The full
  // path to sleep works whatever PATH the changes set.
  WriteScript(script, "#!/bin/sh\necho ready >&3\nexec 3>&-\n/bin/sleep 600 &\nwait\n");
  std::vector<std::string> command = {script.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  process_.emplace(command, changes, 3);
  // A program that failed to start, or said something else or nothing, is destroyed here, which
  // kills whatever is running and leaves process_ empty.
  if (process_->Announcement() != "ready") process_.reset();
}

}  // namespace bz::platform::test
