#pragma once
// The process's resident memory as /proc/self/status tells it, for the
// benchmarks that report what an operation held at its peak.

#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bz::bench {

// A size field of /proc/self/status in KiB, e.g. "VmRSS:" or "VmHWM:".
inline long StatusKiB(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  throw std::runtime_error("no " + std::string(field) + " in /proc/self/status");
}

// Starts a new resident high-water mark ("VmHWM:") at the current resident
// size.
inline void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace bz::bench
