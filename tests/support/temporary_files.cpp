#include "support/temporary_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace bz::test {
namespace {

std::string Template() {
  return (std::filesystem::temp_directory_path() / "bz-test-XXXXXX").string();
}

std::filesystem::path MakeFolder() {
  std::string name = Template();
  if (mkdtemp(name.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  return name;
}

std::filesystem::path MakeFile(std::string_view contents) {
  std::string name = Template();
  const int fd = mkstemp(name.data());
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "mkstemp");
  close(fd);
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
  return name;
}

}  // namespace

TemporaryPath::~TemporaryPath() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TemporaryPath::TemporaryPath(TemporaryPath&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

TemporaryFolder::TemporaryFolder() : TemporaryPath(MakeFolder()) {}

TemporaryFile::TemporaryFile(std::string_view contents) : TemporaryPath(MakeFile(contents)) {}

}  // namespace bz::test
