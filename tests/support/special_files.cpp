/*
 * Describes, creates and recognises the odd entries: an empty linkTo stands for a FIFO, anything
 * else for a symbolic link to that path. The functions that return a SpecialFile leave the disk
 * alone; MakeSpecialFile puts one in place, and IsSpecialFile later checks the same description
 * against the disk.
 */
#include "support/special_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace bz::test {

namespace fs = std::filesystem;

std::vector<SpecialFile> SpecialFiles(const fs::path& fifo) {
  return {{"a FIFO", {}},
          {"a link to a FIFO", fifo},
          {"a link to /dev/zero", "/dev/zero"},
          {"a link to /dev/urandom", "/dev/urandom"}};
}

SpecialFile EndlessProcFile() { return {"a link to /proc/self/pagemap", "/proc/self/pagemap"}; }

std::optional<SpecialFile> WaitingProcFile() {
  constexpr char kPath[] = "/proc/kmsg";
  // Opening is the real test of permission; O_NONBLOCK keeps the probe from waiting.
  const int fd = open(kPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  close(fd);
  if (!regular) return std::nullopt;
  return SpecialFile{std::string("a link to ") + kPath, kPath};
}

void MakeSpecialFile(const fs::path& at, const SpecialFile& file) {
  // Removes a link itself, not its target; an entry left here would make the symlink or mkfifo
  // fail with EEXIST.
  fs::remove(at);
  if (!file.linkTo.empty()) {
    fs::create_symlink(file.linkTo, at);
  } else if (mkfifo(at.c_str(), 0600) != 0) {
    throw std::system_error(errno, std::generic_category(), "mkfifo " + at.string());
  }
}

bool IsSpecialFile(const fs::path& at, const SpecialFile& file) {
  // symlink_status does not follow links, so a link to a FIFO does not pass for a FIFO.
  if (file.linkTo.empty()) return fs::symlink_status(at).type() == fs::file_type::fifo;
  return fs::is_symlink(at) && fs::read_symlink(at) == file.linkTo;
}

}  // namespace bz::test
