#pragma once
// An open file descriptor that is closed when its owner dies.

#include <unistd.h>

#include <utility>

namespace bz::platform {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // False when the system reported an error on closing (some file systems
  // report failed writes only here) or when nothing was open.
  bool Close() { return fd_ >= 0 && close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

}  // namespace bz::platform
