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

// A new file of its own, named ".<name>.part-<random>" in `folder` (the
// empty text for the root), made with open's mode so that the umask and a
// folder's default ACL apply.
struct PartFile {
  std::string path;
  FileDescriptor file;
};

std::optional<PartFile> CreatePartFile(const std::string& folder, std::string_view name) {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static constexpr size_t kRandomLength = 8;
  static constexpr std::string_view kMark = ".part-";
  const std::string stem =
      folder + "/." + std::string(CutUtf8(name, NAME_MAX - 1 - kMark.size() - kRandomLength)) + std::string(kMark);
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kRandomLength];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return std::nullopt;
    std::string path = stem;
    for (const unsigned char byte : random) path += kLetters[byte % kLetters.size()];
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return PartFile{std::move(path), FileDescriptor(fd)};
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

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

bool CreateFolderTree(const Text& path) {
  const std::optional<std::string> system = SystemPath(path);
  return system && CreateFolders(*system);
}

bool SaveBytesToFile(std::span<const uint8_t> bytes, const Text& path) {
  if (path.empty() || path.find(u'\0') != Text::npos) return false;
  const std::string target = Utf16ToUtf8(path);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
  const std::string_view name = slash == std::string::npos ? target : std::string_view(target).substr(slash + 1);
  if (name.empty()) return false;

  std::optional<PartFile> part = CreatePartFile(folder, name);
  if (!part) return false;
  FileDescriptor& file = part->file;
  // fsync before the rename: after a crash the name holds the old file or
  // the whole new one, never a file whose blocks never reached the disk.
  const bool saved = WriteAll(file.get(), bytes) && fsync(file.get()) == 0 && file.Close() &&
                     rename(part->path.c_str(), target.c_str()) == 0;
  if (!saved) unlink(part->path.c_str());
  return saved;
}

}  // namespace bz::platform
