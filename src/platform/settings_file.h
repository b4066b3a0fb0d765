#pragma once
// The settings file: a private-profile INI file of "[section]" headers and
// "key=value" lines.
//
// Reading: section and key names match without regard to ASCII case (other
// characters, Chinese among them, match exactly) and without their
// surrounding blanks; the first matching section and, in it, the first
// matching key count. A value is trimmed of surrounding blanks (spaces and
// tabs), and then one pair of matching quotes (double or single) around the
// whole of it is dropped, so `k=" a "` reads as " a ". A missing file,
// section or key gives the default, trimmed of trailing blanks; a key present
// with an empty value gives the empty text. Lines end at LF, at CRLF or at a
// CR alone. Lines whose first non-blank character is ";" or "#" are
// comments. Whatever is returned is cut to kProfileValueCapacity - 1
// characters, one less when the cut would split a surrogate pair.
//
// Only a regular file (or a link to one) is read. A FIFO, a device, a socket
// or a folder in its place reads as a missing file and is never written: the
// write fails and leaves it where it is. Reading and writing never wait on
// such a file, and take time in proportion to the file's size and memory of
// a small multiple of it.
//
// Nor is a file larger than kSettingsFileSizeLimit used: it reads as a
// missing file and is never written, so it stays as it was, byte for byte
// and as sparse as it was, and one line on stderr says so (once for the same
// file, however many keys are read or written from it in a row). Reading
// stops a chunk (64 KiB) past the limit whatever size the system reports,
// as files under /proc report sizes that say nothing; /proc/self/pagemap
// reads without end. A read that would wait for data, as one of /proc/kmsg
// does, fails at once and the file counts as one that cannot be read. A
// write that would make the file larger than the limit is refused, so that
// what the program writes it reads again. Whether a file is used rests on
// the file alone: callers that read or write one key after another get the
// same answer for each key while the file stays as it is.
//
// The file is UTF-8, with or without a byte-order mark; a UTF-16LE file with
// its byte-order mark is read too, and written back as UTF-16LE.
//
// Writing replaces the value of the key's line in place (what stands before
// its "=" is kept), or adds "key=value" after the section's last key, or adds
// the section at the end of the file. Every other byte of the file stays as
// it was, its line endings included. An added key line ends as the line it
// follows does; lines added at the end of the file end as the file's first
// line does (LF in a new file or one of a single line). The new file is
// written beside the old one and renamed over it, so that the old file stays
// whole until the new one is complete; a symbolic link is written through,
// not replaced. A file that exists but cannot be read, or that the user may
// not write, is never written. A write that would not read back as written
// is refused: a line break in the section, key or value, "]" in the section,
// "=" in the key, or a key that is empty or begins with "[", ";" or "#".

#include <cstddef>
#include <string>

#include "core/text.h"

namespace bz::platform {

inline constexpr size_t kProfileValueCapacity = 10240;

// The largest settings file used, in bytes: far above any real one (bz.ini
// holds a few hundred bytes), and small enough that reading the whole file
// for each key, as the callers do, stays a matter of a fraction of a second
// and some tens of MiB at most.
inline constexpr size_t kSettingsFileSizeLimit = size_t{16} << 20;  // 16 MiB

// True when the system reports anything at all at `path` (file or folder).
bool FileExists(const std::string& path);

Text ReadProfileString(const Text& section, const Text& key, const Text& defaultValue, const std::string& path);

// False when the value was not written; the file is then as it was and no
// temporary file is left behind.
bool WriteProfileString(const Text& section, const Text& key, const Text& value, const std::string& path);

}  // namespace bz::platform
