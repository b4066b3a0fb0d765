#pragma once
// Large files for tests, made sparse so that they cost the disk nearly
// nothing, what tells that such a file was left as it was without reading
// all of it, and how much the process has read.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace bz::test {

// Makes `path` a file of `size` bytes that begins with `head` and ends with
// `tail`, with a hole between them; throws when it cannot.
void MakeSparseFile(const std::filesystem::path& path, uintmax_t size, std::string_view head, std::string_view tail);

// A file's size, the blocks it takes on disk, and its first and last bytes.
struct FileSummary {
  uintmax_t size = 0;
  blkcnt_t blocks = 0;
  std::string head;
  std::string tail;

  bool operator==(const FileSummary&) const = default;
};
std::ostream& operator<<(std::ostream& out, const FileSummary& summary);

// Nothing when the file cannot be read.
std::optional<FileSummary> SummaryOf(const std::filesystem::path& path);

// How many bytes this process has read so far, from files, pipes and
// sockets alike ("rchar" of /proc/self/io).
uint64_t BytesReadByThisProcess();

}  // namespace bz::test
