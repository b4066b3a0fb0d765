#include "platform/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "platform/file_descriptor.h"

namespace bz::platform {
namespace {

// The system's form of a path, without the one trailing "/" that callers
// may add to a folder's name; nothing for a path no system call can take.
std::optional<std::string> SystemPath(const Text& path) {
  if (path.empty() || path.find(u'\0') != Text::npos) return std::nullopt;
  std::string system = Utf16ToUtf8(path);
  if (system.size() >= 2 && system.back() == '/') system.pop_back();
  return system;
}

bool CreateFolders(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  std::string parent = path.substr(0, slash);
  if (parent.size() >= 2 && parent.back() == '/') parent.pop_back();
  if (!CreateFolders(parent)) return false;
  return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
std::string_view CutUtf8(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// ".<name>.part-<random>" in `folder` (the empty text for the root): a
// hidden name of its own beside the picture's.
std::optional<std::string> PartPath(const std::string& folder, std::string_view name) {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static constexpr size_t kRandomLength = 8;
  static constexpr std::string_view kMark = ".part-";
  unsigned char random[kRandomLength];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return std::nullopt;
  std::string path =
      folder + "/." + std::string(CutUtf8(name, NAME_MAX - 1 - kMark.size() - kRandomLength)) + std::string(kMark);
  for (const unsigned char byte : random) path += kLetters[byte % kLetters.size()];
  return path;
}

// Gives the whole part file at `part` the name `target` where nothing stands
// under it, and removes it otherwise. A file system that cannot rename
// without replacing (NFS) makes a second link to it instead, which never
// replaces either.
SaveOutcome MoveIntoPlace(const std::string& part, const std::string& target) {
  if (renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return SaveOutcome::kSaved;
  SaveOutcome outcome = SaveOutcome::kFailed;
  if ((errno == EINVAL || errno == ENOSYS) && link(part.c_str(), target.c_str()) == 0)
    outcome = SaveOutcome::kSaved;
  else if (errno == EEXIST)
    outcome = SaveOutcome::kNameTaken;
  unlink(part.c_str());
  return outcome;
}

constexpr int kAttempts = 100;

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written <= 0) {
      if (written < 0 && errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

bool PathExists(const Text& path) {
  const std::optional<std::string> system = SystemPath(path);
  struct stat status;
  return system && stat(system->c_str(), &status) == 0;
}

bool IsFile(const Text& path) {
  const std::optional<std::string> system = SystemPath(path);
  struct stat status;
  return system && stat(system->c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool CreateFolderTree(const Text& path) {
  const std::optional<std::string> system = SystemPath(path);
  return system && CreateFolders(*system);
}

namespace {

// Writes into an unnamed file of the folder (O_TMPFILE), which the system
// removes by itself should the process end before the file is whole: a
// download under way when the program closes leaves nothing behind. The
// whole file then takes the picture's name at once; a link never replaces
// what stands under the name, so what stands there by then stays and the
// unnamed file goes with its descriptor. Nothing when the folder's file
// system has no unnamed files, or links to them cannot be made here.
std::optional<SaveOutcome> SaveThroughUnnamedFile(const std::string& folder, const std::string& target,
                                                  std::span<const uint8_t> bytes) {
  FileDescriptor file(open(folder.empty() ? "/" : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (file.get() < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
    return SaveOutcome::kFailed;
  }
  // fsync before the name: after a crash the name holds the whole new
  // file or none, never a file whose blocks never reached the disk.
  if (!WriteAll(file.get(), bytes) || fsync(file.get()) != 0) return SaveOutcome::kFailed;
  const std::string self = "/proc/self/fd/" + std::to_string(file.get());
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return file.Close() ? SaveOutcome::kSaved : SaveOutcome::kFailed;
  if (errno == EEXIST) return SaveOutcome::kNameTaken;
  if (errno == ENOENT && access("/proc/self/fd", F_OK) != 0) return std::nullopt;
  return SaveOutcome::kFailed;
}

// The same through a named part file, for file systems without unnamed
// files: made with open's mode so that the umask and a folder's default ACL
// apply, and removed on any failure.
SaveOutcome SaveThroughPartFile(const std::string& folder, std::string_view name, const std::string& target,
                                std::span<const uint8_t> bytes) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::optional<std::string> part = PartPath(folder, name);
    if (!part) return SaveOutcome::kFailed;
    FileDescriptor file(open(part->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) {
      if (errno == EEXIST) continue;
      return SaveOutcome::kFailed;
    }
    if (WriteAll(file.get(), bytes) && fsync(file.get()) == 0 && file.Close()) return MoveIntoPlace(*part, target);
    unlink(part->c_str());
    return SaveOutcome::kFailed;
  }
  return SaveOutcome::kFailed;
}

}  // namespace

SaveOutcome SaveBytesToFile(std::span<const uint8_t> bytes, const Text& path) {
  if (path.empty() || path.find(u'\0') != Text::npos) return SaveOutcome::kFailed;
  const std::string target = Utf16ToUtf8(path);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
  const std::string_view name = slash == std::string::npos ? target : std::string_view(target).substr(slash + 1);
  if (name.empty()) return SaveOutcome::kFailed;

  if (const std::optional<SaveOutcome> saved = SaveThroughUnnamedFile(folder, target, bytes)) return *saved;
  return SaveThroughPartFile(folder, name, target, bytes);
}

}  // namespace bz::platform
