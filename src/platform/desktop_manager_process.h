#pragma once
// Finds the process that draws the desktop of this session, for the desktops
// whose setting tool only hands the picture to it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bz::platform {

// The argument vector of a running process of this user whose name is
// `program` (the file name it was started from), that has "--desktop" among
// its arguments and whose DISPLAY names this process's display, as X reads
// the two (both unset counts as the same). Nothing when no such process runs.
std::optional<std::vector<std::string>> FindDesktopManager(std::string_view program);

}  // namespace bz::platform
