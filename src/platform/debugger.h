#pragma once
// Whether a debugger (any tracer) is attached to this process.

#include <string_view>

namespace bz::platform {

bool IsDebuggerPresent();
// The tracer's process id from the text of /proc/<pid>/status; 0 for none
// or for a text without a readable TracerPid line.
long TracerPidFromStatus(std::string_view status);

}  // namespace bz::platform
