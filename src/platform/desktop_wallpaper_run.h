#pragma once
// Runs one of the desktops' setting tools.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bz::platform {

// Runs the program `arguments[0]`, looked up on PATH, with `arguments` as its
// argument vector (no shell), stdin from /dev/null and the caller's stderr.
// Answers what it wrote to stdout when it exits with status 0; nothing when
// it cannot be started, fails, or still runs after ten seconds (it is then
// killed). Safe to call from any thread.
std::optional<std::string> RunHelperProgram(const std::vector<std::string>& arguments);

// Whether the program ran and exited with status 0 in time.
bool HelperSucceeds(const std::vector<std::string>& arguments);

// The non-empty lines of a program's output.
std::vector<std::string_view> OutputLines(std::string_view output);

}  // namespace bz::platform
