#include "platform/settings_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace bz::platform {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

template <class Char>
std::basic_string_view<Char> TrimBlanks(std::basic_string_view<Char> text) {
  const auto isBlank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameName(std::string_view utf8Name, TextView wanted) {
  const Text name = Utf8ToUtf16(utf8Name);
  return name.size() == wanted.size() &&
         std::equal(name.begin(), name.end(), wanted.begin(),
                    [](char16_t a, char16_t b) { return FoldAscii(a) == FoldAscii(b); });
}

// --- The file's text -------------------------------------------------------

enum class Encoding { kUtf8, kUtf8WithBom, kUtf16Le };

struct ProfileText {
  enum class State { kRead, kMissing, kUnreadable } state = State::kMissing;
  Encoding encoding = Encoding::kUtf8;
  std::string body;  // UTF-8, without a byte-order mark
};

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char chunk[64 * 1024];
  ssize_t count = 0;
  while ((count = read(fd, chunk, sizeof chunk)) != 0) {
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) break;
    bytes.append(chunk, static_cast<size_t>(count));
  }
  const int readError = count < 0 ? errno : 0;
  close(fd);
  if (readError != 0) {
    errno = readError;
    return std::nullopt;
  }
  return bytes;
}

ProfileText LoadProfile(const std::string& path) {
  ProfileText text;
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) {
    text.state = errno == ENOENT ? ProfileText::State::kMissing : ProfileText::State::kUnreadable;
    return text;
  }
  text.state = ProfileText::State::kRead;
  std::string_view view = *bytes;
  if (view.starts_with(kUtf16LeBom)) {
    view.remove_prefix(kUtf16LeBom.size());
    Text units(view.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
      units[i] = static_cast<char16_t>(static_cast<uint8_t>(view[2 * i]) | static_cast<uint8_t>(view[2 * i + 1]) << 8);
    text.encoding = Encoding::kUtf16Le;
    text.body = Utf16ToUtf8(units);
  } else if (view.starts_with(kUtf8Bom)) {
    text.encoding = Encoding::kUtf8WithBom;
    text.body = view.substr(kUtf8Bom.size());
  } else {
    text.body = std::move(*bytes);
  }
  return text;
}

std::string Encode(Encoding encoding, std::string_view body) {
  switch (encoding) {
    case Encoding::kUtf8:
      return std::string(body);
    case Encoding::kUtf8WithBom:
      return std::string(kUtf8Bom) + std::string(body);
    case Encoding::kUtf16Le: {
      std::string bytes(kUtf16LeBom);
      for (const char16_t unit : Utf8ToUtf16(body)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
      }
      return bytes;
    }
  }
  return std::string(body);
}

// --- Lines -----------------------------------------------------------------

struct Line {
  std::string_view text;    // without its ending
  std::string_view ending;  // "\n", "\r\n", or empty for a last line without one
};

std::vector<Line> SplitLines(std::string_view body) {
  std::vector<Line> lines;
  size_t at = 0;
  while (at < body.size()) {
    const size_t newline = body.find('\n', at);
    const size_t end = newline == std::string_view::npos ? body.size() : newline + 1;
    size_t textEnd = newline == std::string_view::npos ? body.size() : newline;
    if (textEnd > at && newline != std::string_view::npos && body[textEnd - 1] == '\r') --textEnd;
    lines.push_back({body.substr(at, textEnd - at), body.substr(textEnd, end - textEnd)});
    at = end;
  }
  return lines;
}

struct ParsedLine {
  enum class Kind { kOther, kSection, kKey } kind = Kind::kOther;
  std::string_view name;
  std::string_view value;
  size_t valueStart = 0;  // after the key's "=" and the blanks that follow it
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

struct SectionLines {
  size_t header = 0;
  size_t end = 0;  // the next section's header, or the number of lines
};

std::optional<SectionLines> FindSection(const std::vector<Line>& lines, TextView section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const ParsedLine parsed = Parse(lines[i].text);
    if (parsed.kind != ParsedLine::Kind::kSection || !SameName(parsed.name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && Parse(lines[end].text).kind != ParsedLine::Kind::kSection) ++end;
    return SectionLines{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<Line>& lines, SectionLines section, TextView key) {
  for (size_t i = section.header + 1; i < section.end; ++i) {
    const ParsedLine parsed = Parse(lines[i].text);
    if (parsed.kind == ParsedLine::Kind::kKey && SameName(parsed.name, key)) return i;
  }
  return std::nullopt;
}

size_t LastKeyOrHeader(const std::vector<Line>& lines, SectionLines section) {
  size_t last = section.header;
  for (size_t i = section.header + 1; i < section.end; ++i)
    if (Parse(lines[i].text).kind == ParsedLine::Kind::kKey) last = i;
  return last;
}

// New lines follow the file's own line endings.
std::string_view NewlineOf(const std::vector<Line>& lines) {
  return !lines.empty() && lines.front().ending == "\r\n" ? "\r\n" : "\n";
}

std::string WithValue(std::string_view body, TextView section, TextView key, std::string_view value) {
  const std::vector<Line> lines = SplitLines(body);
  const std::string_view newline = NewlineOf(lines);
  const std::string keyLine = Utf16ToUtf8(key) + "=" + std::string(value);

  const std::optional<SectionLines> found = FindSection(lines, section);
  if (!found) {
    std::string out(body);
    if (!out.empty() && out.back() != '\n') out += newline;
    return out + "[" + Utf16ToUtf8(section) + "]" + std::string(newline) + keyLine + std::string(newline);
  }
  const std::optional<size_t> keyAt = FindKey(lines, *found, key);
  const size_t insertAfter = LastKeyOrHeader(lines, *found);
  std::string out;
  out.reserve(body.size() + keyLine.size() + 2);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (keyAt == i) {
      out += line.text.substr(0, Parse(line.text).valueStart);
      out += value;
      out += line.ending;
      continue;
    }
    out += line.text;
    out += line.ending;
    if (!keyAt && i == insertAfter) {
      if (line.ending.empty()) out += newline;
      out += keyLine;
      out += newline;
    }
  }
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

bool ReplaceFile(const std::string& target, std::string_view bytes) {
  FileBeside file(target);
  if (!file.IsOpen()) return false;
  // The new file keeps the old one's permissions; a new settings file is the
  // user's alone (mkostemp's 0600), as it holds the user's key.
  struct stat old {};
  if (stat(target.c_str(), &old) == 0 && fchmod(file.fd(), old.st_mode & 07777) != 0) return false;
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
  const ProfileText file = LoadProfile(path);
  if (file.state != ProfileText::State::kRead) return CutToCapacity(defaultValue);
  const std::vector<Line> lines = SplitLines(file.body);
  const std::optional<SectionLines> found = FindSection(lines, TrimBlanks(TextView(section)));
  if (!found) return CutToCapacity(defaultValue);
  const std::optional<size_t> keyAt = FindKey(lines, *found, TrimBlanks(TextView(key)));
  if (!keyAt) return CutToCapacity(defaultValue);
  return CutToCapacity(Utf8ToUtf16(Parse(lines[*keyAt].text).value));
}

bool WriteProfileString(const Text& section, const Text& key, const Text& value, const std::string& path) {
  const TextView sectionName = TrimBlanks(TextView(section));
  const TextView keyName = TrimBlanks(TextView(key));
  if (!CanBeWritten(sectionName, keyName, value)) return false;
  const std::string target = WriteTarget(path);
  const ProfileText file = LoadProfile(target);
  if (file.state == ProfileText::State::kUnreadable) return false;
  // Replacing the file needs only the folder's permission; a file the user
  // made read-only stays as it is.
  if (file.state == ProfileText::State::kRead && access(target.c_str(), W_OK) != 0) return false;
  const std::string body = WithValue(file.body, sectionName, keyName, Utf16ToUtf8(value));
  return ReplaceFile(target, Encode(file.encoding, body));
}

}  // namespace bz::platform
