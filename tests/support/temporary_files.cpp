/*
 * Creates uniquely named files and folders and ties their removal to an object's life. Each
 * constructor fills in a shared name pattern and keeps the resulting path; the destructor removes
 * whatever that path names. A move hands the path over and empties the source, so one object at a
 * time owns the removal.
 */
#include "support/temporary_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace bz::test {
namespace {

std::string Template() {
  return (std::filesystem::temp_directory_path() / "bz-test-XXXXXX").string();
}

void RemoveQuietly(const std::filesystem::path& path) {
  // A moved-from object has an empty path and nothing to remove.
  if (path.empty()) return;
  // Called from destructors, so errors are dropped instead of thrown.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
  std::string name = Template();
  // mkdtemp replaces the X's in `name` itself, so `name` is the real path afterwards.
  if (mkdtemp(name.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  path_ = name;
}

TemporaryFolder::~TemporaryFolder() { RemoveQuietly(path_); }

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : path_(std::move(other.path_)) {
  // A moved-from path has an unspecified value; without this the source could still delete the
  // folder.
  other.path_.clear();
}

TemporaryFile::TemporaryFile(std::string_view contents) {
  std::string name = Template();
  const int fd = mkstemp(name.data());
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "mkstemp");
  // mkstemp has already created the file, which reserves the name; the stream below opens it again
  // by path.
  close(fd);
  path_ = name;
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

TemporaryFile::~TemporaryFile() { RemoveQuietly(path_); }

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

}  // namespace bz::test
