/*
 * Rewrites a path byte by byte in the syntax of the program that will parse it, escaping what
 * would end or alter the text there; for sway nothing is escaped and the path is only tested.
 */
#include "platform/desktop_wallpaper_quoting.h"

#include <cstdio>

namespace bz::platform {
namespace {

bool IsAsciiLetterOrDigit(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string Escaped(const char* format, unsigned int code) {
  char escape[16];
  std::snprintf(escape, sizeof escape, format, code);
  return escape;
}

}  // namespace

std::string FileUri(std::string_view path) {
  std::string uri = "file://";
  for (const char c : path) {
    // Made unsigned first, as a negative char would be widened with its sign: byte 0xC3 must give
    // %C3, not %FFFFFFC3.
    const auto byte = static_cast<unsigned char>(c);
    if (IsAsciiLetterOrDigit(byte) || std::string_view("-._~/").find(c) != std::string_view::npos)
      uri += c;
    else
      uri += Escaped("%%%02X", byte);
  }
  return uri;
}

// \x takes exactly two digits, so a line break followed by "1" becomes \x0A1 and still reads as
// two characters.
std::string JavaScriptStringLiteral(std::string_view text) {
  std::string literal = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || c == '\'')
      literal += {'\\', c};
    else if (byte < 0x20 || byte == 0x7F)
      literal += Escaped("\\x%02X", byte);
    else
      literal += c;
  }
  return literal + "\"";
}

std::string GVariantStringLiteral(std::string_view text) {
  std::string literal = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'' || c == '\\')
      literal += {'\\', c};
    else if (byte < 0x20 || byte == 0x7F)
      literal += Escaped("\\u%04X", byte);
    else
      literal += c;
  }
  return literal + "'";
}

bool SwayTakesPathLiterally(std::string_view path) {
  // Splitting into words and joining again could turn two spaces into one.
  if (path.find("  ") != std::string_view::npos) return false;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && !IsAsciiLetterOrDigit(byte) && std::string_view(" /._-+,@%=:").find(c) == std::string_view::npos)
      return false;
  }
  return true;
}

}  // namespace bz::platform
