#pragma once
// Files and folders that live as long as the test that made them.

#include <filesystem>
#include <string_view>

namespace bz::test {

// A path under the system's temporary folder, removed with everything in it
// when the object dies.
class TemporaryPath {
 public:
  ~TemporaryPath();
  TemporaryPath(TemporaryPath&& other) noexcept;
  TemporaryPath& operator=(TemporaryPath&&) = delete;
  TemporaryPath(const TemporaryPath&) = delete;
  TemporaryPath& operator=(const TemporaryPath&) = delete;

  const std::filesystem::path& path() const { return path_; }

 protected:
  explicit TemporaryPath(std::filesystem::path path) : path_(std::move(path)) {}

 private:
  std::filesystem::path path_;
};

// A new, empty folder.
class TemporaryFolder : public TemporaryPath {
 public:
  TemporaryFolder();
};

// A new file holding the given bytes.
class TemporaryFile : public TemporaryPath {
 public:
  explicit TemporaryFile(std::string_view contents);
};

}  // namespace bz::test
