#pragma once
// The download worker's file operations. Paths are program texts with "/"
// between their pieces, handed to the system as UTF-8. A text holding a NUL
// character names nothing: every operation answers false for it.

#include <cstdint>
#include <span>

#include "core/text.h"

namespace bz::platform {

// Whether a file or a folder of that name exists. One trailing "/" of a
// text longer than "/" is ignored, so "pictures/" also finds a file named
// "pictures". The empty text: false.
bool PathExists(const Text& path);
// Whether a file (not a folder) of that name exists, behind a link too.
bool IsFile(const Text& path);

// Creates the folder and every missing folder above it, with the mode
// 0777 less the umask, under the trailing "/" rule of PathExists. True when
// it exists afterwards, also when a file of that name is in the way; false
// for the empty text and when the system refuses (no access, a file in the
// place of a folder above it, a read-only disk).
bool CreateFolderTree(const Text& path);

// What became of a save.
enum class SaveOutcome {
  kSaved,
  // Something stood under the name by the time the bytes were whole (a file
  // another program or the user put there meanwhile, or a folder): it is
  // kept as it is, and the bytes are dropped.
  kNameTaken,
  kFailed,
};

// Writes `bytes` to a new file at `path`, never in the place of one. The
// bytes go to an unnamed file in the same folder first (a hidden part file
// where the file system has no unnamed ones), which gets the name only once
// every byte is written and on the disk, and only where nothing stands under
// it then; on any failure (no access, a full disk, a name the system
// refuses) that file is removed, and a process that ends meanwhile leaves
// none behind, so the path never names a partly written file. Zero bytes make
// an empty file. The new file's mode is 0666 less the umask. The empty path:
// kFailed.
SaveOutcome SaveBytesToFile(std::span<const uint8_t> bytes, const Text& path);

}  // namespace bz::platform
