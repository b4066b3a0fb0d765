/*
 * Walks the numbered folders of /proc and answers the arguments of the first process that passes
 * every test. The owner is compared first, then the name, and only for a process that passes both
 * are its arguments and environment read and split at their NULs. A process can end at any moment
 * of the walk, so a failed stat or read only moves on to the next folder. Nothing is kept between
 * calls.
 */
#include "platform/desktop_manager_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/file_descriptor.h"
#include "platform/x_display_name.h"

namespace bz::platform {
namespace {

// The kernel keeps a process's name to this many bytes.
constexpr size_t kProcessNameCapacity = 15;

// Everything a file of /proc holds; nothing when it cannot be read (the
// process has ended, or it is not ours to read).
std::optional<std::string> ReadProcFile(const std::string& path) {
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  std::string contents;
  // Files of /proc report no useful size, so the text is read block by block until read answers 0.
  char block[4096];
  for (;;) {
    const ssize_t got = read(file.get(), block, sizeof block);
    if (got > 0)
      contents.append(block, static_cast<size_t>(got));
    else if (got == 0)
      return contents;
    else if (errno != EINTR)
      return std::nullopt;
  }
}

// The strings of an argument vector or an environment as /proc gives them,
// each followed by a NUL.
std::vector<std::string> NulSeparated(std::string_view block) {
  std::vector<std::string> strings;
  while (!block.empty()) {
    // Without a last NUL the rest still counts as a string, and empty strings are kept: "a\0\0b"
    // gives "a", "" and "b".
    const size_t end = std::min(block.find('\0'), block.size());
    strings.emplace_back(block.substr(0, end));
    block.remove_prefix(std::min(end + 1, block.size()));
  }
  return strings;
}

std::optional<std::string> DisplayIn(const std::vector<std::string>& environment) {
  constexpr std::string_view kDisplay = "DISPLAY=";
  for (const std::string& entry : environment)
    if (entry.starts_with(kDisplay)) return entry.substr(kDisplay.size());
  return std::nullopt;
}

// Both unset counts as the same display.
bool SameDisplay(const std::optional<std::string>& theirs, const std::optional<std::string>& ours) {
  // The two names are compared only when both are set; one set and one unset is a mismatch.
  return theirs && ours ? SameXDisplay(*theirs, *ours) : theirs.has_value() == ours.has_value();
}

bool IsProcessId(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> FindDesktopManager(std::string_view program) {
  const std::unique_ptr<DIR, int (*)(DIR*)> processes(opendir("/proc"), closedir);
  if (!processes) return std::nullopt;
  // The kernel's comm text is the shortened name and a line break, so the wanted name is given the
  // same form and compared whole: "pcmanfm" does not match a running "pcmanfm-qt".
  const std::string name = std::string(program.substr(0, kProcessNameCapacity)) + "\n";
  const char* const ourDisplay = std::getenv("DISPLAY");
  const std::optional<std::string> display =
      ourDisplay == nullptr ? std::nullopt : std::optional<std::string>(ourDisplay);
  while (const dirent* entry = readdir(processes.get())) {
    if (!IsProcessId(entry->d_name)) continue;
    const std::string folder = std::string("/proc/") + entry->d_name;
    struct stat owner;
    if (stat(folder.c_str(), &owner) != 0 || owner.st_uid != geteuid()) continue;
    // An unreadable comm is an empty optional, which equals no string, so that process is skipped
    // too.
    if (ReadProcFile(folder + "/comm") != name) continue;
    const std::optional<std::string> commandLine = ReadProcFile(folder + "/cmdline");
    const std::optional<std::string> environment = ReadProcFile(folder + "/environ");
    if (!commandLine || !environment || !SameDisplay(DisplayIn(NulSeparated(*environment)), display)) continue;
    std::vector<std::string> arguments = NulSeparated(*commandLine);
    // The same program running without this argument does not end the walk, as another instance
    // may be the one that draws the desktop.
    if (std::find(arguments.begin(), arguments.end(), "--desktop") != arguments.end()) return arguments;
  }
  return std::nullopt;
}

}  // namespace bz::platform
