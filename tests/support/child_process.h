#pragma once
// Work that might never end, run where it cannot take the test with it.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace bz::test {

// Runs `work` in a child process and gives back the text it returns.
// Nothing when it did not return within `limit` (the child is then killed)
// or when the child died or threw first. Where the sanitizers allow it, the
// child's address space is capped a little above what it starts with, so
// that work which keeps taking memory fails at once instead of crowding the
// machine.
// `work` runs alone in the child: no other thread of the test is there.
std::optional<std::string> ResultInChild(std::chrono::milliseconds limit, const std::function<std::string()>& work);

}  // namespace bz::test
