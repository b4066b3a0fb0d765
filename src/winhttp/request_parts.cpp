/*
 * These functions keep no state and work byte by byte on text that is to become part of a request.
 * Host names, verbs and header blocks are accepted or refused as they stand, while an object name
 * is never refused but rewritten by RequestTarget. HeaderValue and HasHeader take single lines
 * such as HeaderLines returns, and do not check them again.
 */
#include "winhttp/request_parts.h"

#include <algorithm>
#include <cctype>

namespace bz::winhttp {
namespace {

bool IsTokenChar(unsigned char c) {
  return std::isalnum(c) != 0 || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) !=
                                     std::string_view::npos;
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool NeedsEscape(std::string_view text, size_t i) {
  // Unsigned, so that bytes from 0x80 up compare as large values and not as negative ones.
  const auto c = static_cast<unsigned char>(text[i]);
  if (c <= 0x20 || c >= 0x7F) return true;
  // An escape already present is kept, so "%41" is not escaped twice, while "100%" becomes
  // "100%25". The length test comes first to keep both look-aheads inside the text.
  if (c == '%') return !(i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2]));
  // A "#" here is no fragment mark: the object name is path and query, and
  // the server must receive all of it.
  return std::string_view("\"#<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos;
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Passing both ends makes texts of different length unequal and keeps the comparison from
  // running past the shorter one.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsValidHostName(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c >= 0x80;
  });
}

bool IsValidVerb(std::string_view verb) {
  return !verb.empty() && std::all_of(verb.begin(), verb.end(), [](char c) {
    return IsTokenChar(static_cast<unsigned char>(c));
  });
}

std::string RequestTarget(std::string_view objectName) {
  // An empty name becomes "/", and "?a=1" becomes "/?a=1".
  std::string target = objectName.starts_with('/') ? "" : "/";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < objectName.size(); ++i) {
    if (!NeedsEscape(objectName, i)) {
      target += objectName[i];
      continue;
    }
    const auto c = static_cast<unsigned char>(objectName[i]);
    target += '%';
    target += kHex[c >> 4];
    target += kHex[c & 0x0F];
  }
  return target;
}

std::optional<std::vector<std::string>> HeaderLines(std::string_view block) {
  std::vector<std::string> lines;
  while (!block.empty()) {
    const size_t end = std::min(block.find('\n'), block.size());
    std::string_view line = block.substr(0, end);
    // Steps over the newline as well; the minimum covers a last line that has none.
    block.remove_prefix(std::min(end + 1, block.size()));
    // Only one "\r" goes. Another left in the line counts as a control character below and refuses
    // the block.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;

    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, colon);
    // A blank is no token character, so "Name : x" and an indented continuation line are refused.
    const bool nameOk = std::all_of(name.begin(), name.end(), [](char c) {
      return IsTokenChar(static_cast<unsigned char>(c));
    });
    const bool valueOk = std::none_of(line.begin() + colon, line.end(), [](char ch) {
      const auto c = static_cast<unsigned char>(ch);
      return (c < 0x20 && c != '\t') || c == 0x7F;
    });
    // One bad line discards the whole block, including the lines already accepted.
    if (!nameOk || !valueOk) return std::nullopt;
    lines.emplace_back(line);
  }
  return lines;
}

std::string_view HeaderValue(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view value = line.substr(colon + 1);
  const size_t begin = value.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  // A non-blank exists here, so the search from the end succeeds. For "  a b " begin is 2 and the
  // last is 4, giving 3 characters, "a b".
  return value.substr(begin, value.find_last_not_of(" \t") - begin + 1);
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    // The whole name is compared, so "Accept-Language: en" does not count as "Accept".
    return EqualsIgnoringCase(std::string_view(line).substr(0, line.find(':')), name);
  });
}

}  // namespace bz::winhttp
