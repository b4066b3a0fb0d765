/*
 * Takes the tracer's process id from the kernel's status text of the calling process; the parsing
 * is apart from the reading, so it works on any text of that form.
 */
#include "platform/debugger.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace bz::platform {

long TracerPidFromStatus(std::string_view status) {
  constexpr std::string_view kKey = "TracerPid:";
  size_t at = 0;
  while (at < status.size()) {
    const size_t end = status.find('\n', at);
    std::string_view line = status.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? status.size() : end + 1;
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    long pid = 0;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), pid);
    // Reading stops at the first character that is no digit; a number missing or too large for
    // long gives 0, the same answer as no tracer.
    return error == std::errc() ? pid : 0;
  }
  return 0;
}

bool IsDebuggerPresent() {
  // When the file cannot be opened the text stays empty, which counts as no debugger.
  std::ifstream in("/proc/self/status");
  const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return TracerPidFromStatus(status) != 0;
}

}  // namespace bz::platform
