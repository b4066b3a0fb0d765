/*
 * Creates huge files that take up little disk space, and describes files by size, blocks and their
 * two ends, so that tests need not read them whole. A separate counter tells how much this process
 * has read. Creating a file throws on failure, while summarising one returns nothing if it cannot
 * be opened.
 */
#include "support/large_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace bz::test {
namespace {

// As many bytes as a summary keeps of each end.
constexpr size_t kEdgeSize = 64;

// An open file, closed when it goes.
class OpenFile {
 public:
  // The mode matters only when the flags include O_CREAT.
  OpenFile(const std::filesystem::path& path, int flags) : fd_(open(path.c_str(), flags | O_CLOEXEC, 0600)) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Takes the reason from errno, so it has to be called before anything else can change that.
[[noreturn]] void Fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

void WriteAt(int fd, std::string_view bytes, off_t at, const std::string& what) {
  if (pwrite(fd, bytes.data(), bytes.size(), at) != static_cast<ssize_t>(bytes.size())) Fail(what);
}

// A short read gives a shorter string, and a failed one an empty string.
std::string ReadAt(int fd, size_t size, off_t at) {
  std::string bytes(size, '\0');
  const ssize_t count = pread(fd, bytes.data(), size, at);
  bytes.resize(count > 0 ? static_cast<size_t>(count) : 0);
  return bytes;
}

}  // namespace

void MakeSparseFile(const std::filesystem::path& path, uintmax_t size, std::string_view head, std::string_view tail) {
  const std::string what = "sparse file " + path.string();
  // Keeps the ends from overlapping, and the tail's offset below from wrapping under zero.
  if (size < head.size() + tail.size()) throw std::invalid_argument(what + ": smaller than its two ends");
  const OpenFile file(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (file.fd() < 0) Fail(what);
  WriteAt(file.fd(), head, 0, what);
  // Extending the file leaves a hole between the ends, which file systems with sparse files store
  // without blocks. With size 1000 and a tail of 4 bytes, the tail then goes to offset 996.
  if (ftruncate(file.fd(), static_cast<off_t>(size)) != 0) Fail(what);
  WriteAt(file.fd(), tail, static_cast<off_t>(size - tail.size()), what);
}

std::ostream& operator<<(std::ostream& out, const FileSummary& summary) {
  return out << summary.size << " bytes in " << summary.blocks << " blocks, from \"" << summary.head << "\" to \""
             << summary.tail << "\"";
}

std::optional<FileSummary> SummaryOf(const std::filesystem::path& path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  const OpenFile file(path, O_RDONLY | O_NONBLOCK);
  struct stat status {};
  if (file.fd() < 0 || fstat(file.fd(), &status) != 0) return std::nullopt;
  const size_t size = static_cast<size_t>(status.st_size);
  // A file of 100 bytes gives bytes 0 to 63 and 36 to 99, so the ends overlap; one of 10 bytes
  // gives all of itself twice.
  const size_t edge = std::min(size, kEdgeSize);
  return FileSummary{static_cast<uintmax_t>(size), status.st_blocks, ReadAt(file.fd(), edge, 0),
                     ReadAt(file.fd(), edge, static_cast<off_t>(size - edge))};
}

uint64_t BytesReadByThisProcess() {
  std::ifstream io("/proc/self/io");
  // The file holds pairs of a name and a number. The rchar count includes reads served from the
  // page cache, so it does not depend on what is already in memory.
  for (std::string field; io >> field;) {
    uint64_t value = 0;
    io >> value;
    if (field == "rchar:") return value;
  }
  throw std::runtime_error("no rchar in /proc/self/io");
}

}  // namespace bz::test
