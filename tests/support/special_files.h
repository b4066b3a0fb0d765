#pragma once
// What may stand where the program expects one of its regular files: a FIFO,
// which a plain open waits on for ever, devices that read without end, each
// in the file's place or behind a link, and links to files under /proc that
// say they are regular but read without end or wait.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bz::test {

struct SpecialFile {
  std::string what;                 // for messages: "a FIFO", "a link to /dev/zero"
  std::filesystem::path linkTo;     // empty: a FIFO itself
};

// A FIFO; a link to `fifo`, which must be a FIFO; links to /dev/zero and
// /dev/urandom.
std::vector<SpecialFile> SpecialFiles(const std::filesystem::path& fifo);

// A link to /proc/self/pagemap, the reading process's own: it reports as a
// regular file of no size and reads without end.
SpecialFile EndlessProcFile();

// A link to /proc/kmsg, which reports as a regular file of no size and waits
// for the kernel's next message; nothing where this process may not open it
// (only a privileged user may).
std::optional<SpecialFile> WaitingProcFile();

// Makes `at` the special file, replacing whatever was there; throws when it
// cannot.
void MakeSpecialFile(const std::filesystem::path& at, const SpecialFile& file);

// Whether `at` is still that special file.
bool IsSpecialFile(const std::filesystem::path& at, const SpecialFile& file);

}  // namespace bz::test
