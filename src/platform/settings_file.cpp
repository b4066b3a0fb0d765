#include "platform/settings_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/regular_file.h"

namespace bz::platform {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

template <class Char>
bool IsBlank(Char c) {
  return c == Char(' ') || c == Char('\t');
}

template <class Char>
std::basic_string_view<Char> TrimTrailingBlanks(std::basic_string_view<Char> text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

template <class Char>
std::basic_string_view<Char> TrimBlanks(std::basic_string_view<Char> text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return TrimTrailingBlanks(text);
}

// One pair of matching quotes around the whole value is not part of it, so
// that a value can keep blanks at its ends.
std::string_view WithoutQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Both names are UTF-8, where only ASCII letters have another case and no
// byte of a longer character is ASCII.
bool SameName(std::string_view name, std::string_view wanted) {
  return name.size() == wanted.size() && std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
           return FoldAscii(a) == FoldAscii(b);
         });
}

// --- The file's text -------------------------------------------------------

enum class Encoding { kUtf8, kUtf8WithBom, kUtf16Le };

struct ProfileText {
  // Anything but a regular file is never read, so a FIFO or a device in the
  // file's place neither waits for a writer nor reads without end; it is
  // kUnreadable, which reads as a missing file and is never written. So is a
  // file too large to be settings.
  enum class State { kRead, kMissing, kUnreadable } state = State::kMissing;
  Encoding encoding = Encoding::kUtf8;
  mode_t mode = 0;   // the file's permissions, when read
  std::string body;  // UTF-8, without a byte-order mark
};

enum class ReadOutcome { kRead, kFailed, kTooLarge };

// Every byte of an opened file, up to a chunk past the size limit: the size
// that the system reports is only a first guess, which a file under /proc
// does not keep to. Each read asks for a whole chunk, as /proc/self/pagemap
// refuses reads that are not a multiple of its 8-byte entries. A read that
// would wait (the descriptor is non-blocking) is a failed one.
ReadOutcome ReadAll(int fd, const struct stat& status, std::string& bytes) {
  if (static_cast<uintmax_t>(status.st_size) > kSettingsFileSizeLimit) return ReadOutcome::kTooLarge;
  bytes.reserve(static_cast<size_t>(status.st_size));
  char chunk[64 * 1024];
  while (bytes.size() <= kSettingsFileSizeLimit) {
    const ssize_t count = read(fd, chunk, sizeof chunk);
    if (count == 0) return ReadOutcome::kRead;
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return ReadOutcome::kFailed;
    bytes.append(chunk, static_cast<size_t>(count));
  }
  return ReadOutcome::kTooLarge;
}

void Complain(const std::string& path, const std::string& why) {
  const std::string line = "settings file " + path + ": " + why + "\n";
  std::fputs(line.c_str(), stderr);
}

std::string LimitText() { return std::to_string(kSettingsFileSizeLimit >> 20) + " MiB"; }

// False when the refusal of this file, unchanged, was the last one
// reported: the reads and writes of one key after another, which each load
// the file, report it once.
bool IsNewRefusal(const struct stat& status) {
  using FileState = std::tuple<dev_t, ino_t, off_t, time_t, long>;
  static std::mutex mutex;
  static std::optional<FileState> lastReported;
  const FileState file{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
  const std::lock_guard lock(mutex);
  if (lastReported == file) return false;
  lastReported = file;
  return true;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
  Text units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  return Utf16ToUtf8(units);
}

ProfileText LoadProfile(const std::string& path) {
  using Outcome = OpenedForReading::Outcome;
  ProfileText text;
  const OpenedForReading opened = OpenRegularFileForReading(path);
  text.state = opened.outcome == Outcome::kMissing ? ProfileText::State::kMissing : ProfileText::State::kUnreadable;
  if (opened.outcome != Outcome::kOpened) return text;
  std::string bytes;
  switch (ReadAll(opened.file.get(), opened.status, bytes)) {
    case ReadOutcome::kRead:
      break;
    case ReadOutcome::kFailed:
      return text;
    case ReadOutcome::kTooLarge:
      if (IsNewRefusal(opened.status)) Complain(path, "larger than " + LimitText() + "; not used and not written");
      return text;
  }
  text.state = ProfileText::State::kRead;
  text.mode = opened.status.st_mode & 07777;
  if (bytes.starts_with(kUtf16LeBom)) {
    text.encoding = Encoding::kUtf16Le;
    text.body = Utf16LeToUtf8(std::string_view(bytes).substr(kUtf16LeBom.size()));
    return text;
  }
  if (bytes.starts_with(kUtf8Bom)) {
    text.encoding = Encoding::kUtf8WithBom;
    bytes.erase(0, kUtf8Bom.size());
  }
  text.body = std::move(bytes);
  return text;
}

std::string Encode(Encoding encoding, std::string body) {
  switch (encoding) {
    case Encoding::kUtf8:
      return body;
    case Encoding::kUtf8WithBom:
      return body.insert(0, kUtf8Bom);
    case Encoding::kUtf16Le: {
      const Text units = Utf8ToUtf16(body);
      std::string bytes(kUtf16LeBom);
      bytes.reserve(bytes.size() + 2 * units.size());
      for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
      }
      return bytes;
    }
  }
  return body;
}

// --- Lines -----------------------------------------------------------------

// A line ends at LF, at CRLF, or at a CR alone, as some editors write them.
struct Line {
  std::string_view text;    // without its ending
  std::string_view ending;  // "\n", "\r\n", "\r", or empty for a last line without one
};

// The lines of a text one at a time, so that no list of them is ever held:
// a file of millions of short lines costs no more than its own bytes.
class LineReader {
 public:
  explicit LineReader(std::string_view body) : body_(body) {}

  // False once every line has been read.
  bool Next(Line& line) {
    if (at_ >= body_.size()) return false;
    size_t stop = at_;
    while (stop < body_.size() && body_[stop] != '\n' && body_[stop] != '\r') ++stop;
    size_t endingSize = stop < body_.size() ? 1 : 0;
    if (body_.substr(stop).starts_with("\r\n")) endingSize = 2;
    line = {body_.substr(at_, stop - at_), body_.substr(stop, endingSize)};
    at_ = stop + endingSize;
    return true;
  }

 private:
  std::string_view body_;
  size_t at_ = 0;
};

// The ending that new lines get where no line beside them gives one: the
// file's first, or LF for a file of one line or none.
std::string_view NewlineOf(std::string_view body) {
  LineReader lines(body);
  Line first;
  return lines.Next(first) && !first.ending.empty() ? first.ending : "\n";
}

struct ParsedLine {
  enum class Kind { kOther, kSection, kKey } kind = Kind::kOther;
  std::string_view name;
  std::string_view value;  // as it stands, trimmed, quotes and all
  size_t valueStart = 0;   // after the key's "=" and the blanks that follow it
};

ParsedLine Parse(std::string_view line) {
  const std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return {};
  if (trimmed.front() == '[') {
    const std::string_view inside = trimmed.substr(1, trimmed.find(']') - 1);
    return {ParsedLine::Kind::kSection, TrimBlanks(inside), {}, 0};
  }
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string_view rest = line.substr(equals + 1);
  const std::string_view value = TrimBlanks(rest);
  const size_t valueStart = value.empty() ? line.size() : equals + 1 + static_cast<size_t>(value.data() - rest.data());
  return {ParsedLine::Kind::kKey, TrimBlanks(line.substr(0, equals)), value, valueStart};
}

// What one pass over the file finds of a key: the first section of the
// name and, in it, the key's first line, or else the section's last key
// line (its header when it has none), after which a new key goes.
struct KeyPlace {
  bool sectionFound = false;
  std::optional<Line> keyLine;
  Line lastKeyOrHeader;
};

KeyPlace FindKey(std::string_view body, std::string_view section, std::string_view key) {
  KeyPlace place;
  LineReader lines(body);
  for (Line line; lines.Next(line);) {
    const ParsedLine parsed = Parse(line.text);
    if (parsed.kind == ParsedLine::Kind::kSection) {
      if (place.sectionFound) break;
      if (!SameName(parsed.name, section)) continue;
      place.sectionFound = true;
      place.lastKeyOrHeader = line;
    } else if (place.sectionFound && parsed.kind == ParsedLine::Kind::kKey) {
      if (SameName(parsed.name, key)) {
        place.keyLine = line;
        break;
      }
      place.lastKeyOrHeader = line;
    }
  }
  return place;
}

// Where a piece of the body begins and ends, counted from the body's start.
size_t OffsetOf(std::string_view body, std::string_view piece) { return static_cast<size_t>(piece.data() - body.data()); }
size_t EndOf(std::string_view body, std::string_view piece) { return OffsetOf(body, piece) + piece.size(); }

std::string WithValue(std::string_view body, std::string_view section, std::string_view key, std::string_view value) {
  const KeyPlace place = FindKey(body, section, key);
  const std::string_view newline = NewlineOf(body);
  std::string out;
  out.reserve(body.size() + section.size() + key.size() + value.size() + 4 + 2 * newline.size());
  const auto addLine = [&out](std::initializer_list<std::string_view> pieces, std::string_view ending) {
    for (const std::string_view piece : pieces) out += piece;
    out += ending;
  };
  if (place.keyLine) {
    const size_t valueStart = OffsetOf(body, place.keyLine->text) + Parse(place.keyLine->text).valueStart;
    out += body.substr(0, valueStart);
    out += value;
    out += body.substr(EndOf(body, place.keyLine->text));
    return out;
  }
  // A new line never joins the line before it: a last line without an
  // ending gets the file's newline first.
  if (!place.sectionFound) {
    out += body;
    if (!body.empty() && body.back() != '\n' && body.back() != '\r') out += newline;
    addLine({"[", section, "]"}, newline);
    addLine({key, "=", value}, newline);
    return out;
  }
  // Nor the line after it: the new line ends as the line before it does.
  // With the file's newline instead, a new line ending in a lone CR and
  // followed by an empty line ending in LF would read back as one line
  // ending in CRLF, and the empty line would be gone.
  const Line& before = place.lastKeyOrHeader;
  const size_t insertAt = EndOf(body, before.ending);
  out += body.substr(0, insertAt);
  if (before.ending.empty()) out += newline;
  addLine({key, "=", value}, before.ending.empty() ? newline : before.ending);
  out += body.substr(insertAt);
  return out;
}

bool HasLineBreak(TextView text) { return text.find_first_of(u"\r\n") != TextView::npos; }

bool CanBeWritten(TextView section, TextView key, TextView value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (section.find(u']') != TextView::npos || key.find(u'=') != TextView::npos) return false;
  return !key.empty() && key.front() != u'[' && key.front() != u';' && key.front() != u'#';
}

// --- Replacing the file ----------------------------------------------------

// The file that a write must change: a symbolic link's target, so that the
// link stays a link.
std::string WriteTarget(const std::string& path) {
  const std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
  return resolved ? std::string(resolved.get()) : path;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// A new file beside `target`, removed again unless it is renamed over it.
class FileBeside {
 public:
  explicit FileBeside(const std::string& target) : name_(target + ".XXXXXX") {
    fd_ = mkostemp(name_.data(), O_CLOEXEC);
    exists_ = fd_ >= 0;
  }
  ~FileBeside() {
    if (fd_ >= 0) close(fd_);
    if (exists_) unlink(name_.c_str());
  }
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  bool CloseAndRenameOver(const std::string& target) {
    const int closed = close(std::exchange(fd_, -1));
    if (closed != 0 || rename(name_.c_str(), target.c_str()) != 0) return false;
    exists_ = false;
    return true;
  }

 private:
  std::string name_;
  int fd_ = -1;
  bool exists_ = false;
};

// `mode`: the permissions of the file replaced; a new settings file is the
// user's alone (mkostemp's 0600), as it holds the user's key.
bool ReplaceFile(const std::string& target, std::optional<mode_t> mode, std::string_view bytes) {
  FileBeside file(target);
  if (!file.IsOpen()) return false;
  if (mode && fchmod(file.fd(), *mode) != 0) return false;
  return WriteAll(file.fd(), bytes) && fsync(file.fd()) == 0 && file.CloseAndRenameOver(target);
}

Text CutToCapacity(Text value) {
  size_t keep = kProfileValueCapacity - 1;
  if (value.size() <= keep) return value;
  if (value[keep - 1] >= 0xD800 && value[keep - 1] <= 0xDBFF) --keep;
  value.resize(keep);
  return value;
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

Text ReadProfileString(const Text& section, const Text& key, const Text& defaultValue, const std::string& path) {
  const auto fallback = [&] { return CutToCapacity(Text(TrimTrailingBlanks(TextView(defaultValue)))); };
  const ProfileText file = LoadProfile(path);
  if (file.state != ProfileText::State::kRead) return fallback();
  const KeyPlace place = FindKey(file.body, Utf16ToUtf8(TrimBlanks(TextView(section))), Utf16ToUtf8(TrimBlanks(TextView(key))));
  if (!place.keyLine) return fallback();
  return CutToCapacity(Utf8ToUtf16(WithoutQuotes(Parse(place.keyLine->text).value)));
}

bool WriteProfileString(const Text& section, const Text& key, const Text& value, const std::string& path) {
  const TextView sectionName = TrimBlanks(TextView(section));
  const TextView keyName = TrimBlanks(TextView(key));
  if (!CanBeWritten(sectionName, keyName, value)) return false;
  const std::string target = WriteTarget(path);
  ProfileText file = LoadProfile(target);
  if (file.state == ProfileText::State::kUnreadable) return false;
  const bool exists = file.state == ProfileText::State::kRead;
  // Replacing the file needs only the folder's permission; a file the user
  // made read-only stays as it is.
  if (exists && access(target.c_str(), W_OK) != 0) return false;
  std::string body = WithValue(file.body, Utf16ToUtf8(sectionName), Utf16ToUtf8(keyName), Utf16ToUtf8(value));
  file.body = std::string();  // the old text is not needed while the new one is written
  const std::string bytes = Encode(file.encoding, std::move(body));
  if (bytes.size() > kSettingsFileSizeLimit) {
    Complain(path, "the new value would make it larger than " + LimitText() + "; not written");
    return false;
  }
  return ReplaceFile(target, exists ? std::optional<mode_t>(file.mode) : std::nullopt, bytes);
}

}  // namespace bz::platform
