/*
 * Changes one environment variable on construction and puts its earlier state back on destruction.
 */
#include "support/environment_variable.h"

#include <stdlib.h>

#include <utility>

namespace bz::test {
namespace {

void Assign(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

}  // namespace

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Copied at once, since setenv may invalidate the pointer. For a variable that was not set,
  // previous_ stays empty and the destructor unsets it again.
  if (const char* const previous = getenv(name_.c_str())) previous_ = previous;
  Assign(name_, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() { Assign(name_, previous_); }

}  // namespace bz::test
