#pragma once
// Stand-ins for the desktops' tools: small scripts in a folder that is all
// of PATH, which record every call (one file per call, each argument
// followed by a NUL) and then do what the test gave them: answer with an
// output and an exit status, or run a script of their own. The real tools
// of the machine are never reached. Also the processes those tests need:
// stand-ins for a running desktop manager, and real programs run for a
// while (an X server, a session bus).

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/environment_variable.h"
#include "support/temporary_files.h"

namespace bz::platform::test {

using Call = std::vector<std::string>;
using Calls = std::vector<Call>;

// The text in single quotes that sh reads as `text`.
std::string ShellQuoted(std::string_view text);

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
 public:
  void Set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::map<std::string, std::unique_ptr<bz::test::ScopedEnvironmentVariable>> variables_;
};

// What the desktop is told apart by.
struct Desktop {
  std::optional<std::string> currentDesktop;
  std::optional<std::string> session;
  std::optional<std::string> swaySocket;
  std::optional<std::string> display;
};

// A DISPLAY value that no other test process uses, for tests whose outcome
// depends on the desktop managers running on "this display": tests run in
// parallel, and each sees the others' processes.
std::string OwnDisplay();

class StandIns {
 public:
  StandIns();

  // A stand-in that answers `output` with `exitCode`.
  void Add(const std::string& program, int exitCode = 0, std::string_view output = {});
  // A stand-in that runs `script` (sh, with the call's arguments) once it
  // has recorded the call.
  void AddScript(const std::string& program, std::string_view script);
  void AddEveryTool();

  // Makes the stand-ins all of PATH and the given desktop the running one.
  void Enter(const Desktop& desktop);
  void SetVariable(const std::string& name, const std::optional<std::string>& value);

  Calls Recorded() const;
  // A folder of the test's own, removed with the stand-ins.
  std::filesystem::path Scratch() const { return folder_.path(); }

 private:
  bz::test::TemporaryFolder folder_;
  std::filesystem::path bin_ = folder_.path() / "bin";
  std::filesystem::path calls_ = folder_.path() / "calls";
  ScopedEnvironment environment_;
};

// A program run in the background, in a process group of its own that is
// killed whole when the object dies.
class BackgroundProgram {
 public:
  // Runs `arguments` (looked up on PATH) with this process's environment
  // and `changes` to it (an unset value removes the variable). When
  // `announcementFd` is given, the program's first line written to that
  // descriptor is read, waiting at most 30 seconds.
  explicit BackgroundProgram(const std::vector<std::string>& arguments,
                             const std::vector<std::pair<std::string, std::optional<std::string>>>& changes = {},
                             std::optional<int> announcementFd = std::nullopt);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  // The first line written to the announcement descriptor, without its
  // line break; nothing when none came in time.
  const std::optional<std::string>& Announcement() const { return announcement_; }

 private:
  pid_t pid_ = -1;
  std::optional<std::string> announcement_;
};

// A stand-in for a desktop manager that runs until the object dies: a
// process named `program` with `arguments` that does nothing, started with
// the environment of the moment (and `changes` to it).
class DesktopManagerStandIn {
 public:
  DesktopManagerStandIn(const std::filesystem::path& folder, const std::string& program,
                        const std::vector<std::string>& arguments,
                        const std::vector<std::pair<std::string, std::optional<std::string>>>& changes = {});
  bool Started() const { return process_ && process_->Started(); }

 private:
  std::optional<BackgroundProgram> process_;
};

}  // namespace bz::platform::test
