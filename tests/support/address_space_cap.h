#pragma once
// Real allocation failures for tests: caps the address space of the process
// a little above what it uses, so that a buffer that grows beyond the
// headroom cannot be had. Only for a child process of its own (a death test),
// and not under the sanitizers, whose shadow memory needs the space.

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace bz::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kCanCapAddressSpace = false;
#else
inline constexpr bool kCanCapAddressSpace = true;
#endif

// False when the cap could not be set.
inline bool CapAddressSpace(size_t headroomBytes) {
  // Threads that allocate for the first time after the cap would each want
  // an arena of their own, which no longer fits: let them share the main one.
  mallopt(M_ARENA_MAX, 1);
  size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  if (pages == 0) return false;
  const rlim_t limit = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + headroomBytes;
  const rlimit cap{limit, limit};
  return setrlimit(RLIMIT_AS, &cap) == 0;
}

}  // namespace bz::test
