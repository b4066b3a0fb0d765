#pragma once
// An environment variable set or unset for as long as the object lives.

#include <optional>
#include <string>

namespace bz::test {

class ScopedEnvironmentVariable {
 public:
  // Unset, or set to `value`.
  ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace bz::test
