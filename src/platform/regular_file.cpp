#include "platform/regular_file.h"

#include <fcntl.h>

#include <cerrno>

namespace bz::platform {

OpenedForReading OpenRegularFileForReading(const std::string& path) {
  using Outcome = OpenedForReading::Outcome;
  // O_NOCTTY: a terminal in the file's place must not become this process's
  // controlling terminal by being opened.
  OpenedForReading opened{.file = FileDescriptor(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))};
  const int fd = opened.file.get();
  if (fd < 0) {
    opened.error = errno;
    opened.outcome = opened.error == ENOENT ? Outcome::kMissing : Outcome::kFailed;
    return opened;
  }
  if (fstat(fd, &opened.status) != 0) {
    opened.error = errno;
  } else if (!S_ISREG(opened.status.st_mode)) {
    opened.outcome = Outcome::kNotRegular;
  } else {
    opened.outcome = Outcome::kOpened;
    return opened;
  }
  opened.file.Close();
  return opened;
}

}  // namespace bz::platform
