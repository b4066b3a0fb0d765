#include "support/special_files.h"

#include <sys/stat.h>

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

void MakeSpecialFile(const fs::path& at, const SpecialFile& file) {
  fs::remove(at);
  if (!file.linkTo.empty()) {
    fs::create_symlink(file.linkTo, at);
  } else if (mkfifo(at.c_str(), 0600) != 0) {
    throw std::system_error(errno, std::generic_category(), "mkfifo " + at.string());
  }
}

bool IsSpecialFile(const fs::path& at, const SpecialFile& file) {
  if (file.linkTo.empty()) return fs::symlink_status(at).type() == fs::file_type::fifo;
  return fs::is_symlink(at) && fs::read_symlink(at) == file.linkTo;
}

}  // namespace bz::test
