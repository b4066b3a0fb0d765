#pragma once
// Opening a file that the program keeps (its settings, the protection key)
// for reading, so that whatever else stands in its place is never read.

#include <sys/stat.h>

#include <string>

#include "platform/file_descriptor.h"

namespace bz::platform {

struct OpenedForReading {
  enum class Outcome {
    kOpened,
    kMissing,     // nothing of that name, or a link to nothing
    kNotRegular,  // a FIFO, a device, a socket or a folder, or a link to one
    kFailed,      // the system refused: `error` says why
  };
  Outcome outcome = Outcome::kFailed;
  FileDescriptor file{-1};  // open only when kOpened
  struct stat status {};    // the opened file's, when kOpened
  int error = 0;
};

// Opening never waits: a FIFO would keep a plain open waiting for a writer
// for ever. What was opened is then checked on its descriptor, not by a name
// looked up again, and only a regular file is kept open; a device such as
// /dev/zero, which reads without end, never is. The kept descriptor stays
// non-blocking: reads of a file on disk ignore that and wait for the disk as
// usual, while a file under /proc that reports as regular but would wait for
// data (/proc/kmsg) fails the read at once with EAGAIN instead.
OpenedForReading OpenRegularFileForReading(const std::string& path);

}  // namespace bz::platform
