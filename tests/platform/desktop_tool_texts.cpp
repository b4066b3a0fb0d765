/*
 * Undoes the URI and GVariant quoting of a picture's path, so that tests compare plain paths.
 * Input of another form comes back whole behind a note in parentheses, which shows in the failed
 * comparison.
 */
#include "platform/desktop_tool_texts.h"

namespace bz::platform::test {

int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

std::string PathOfUri(const std::string& uri) {
  if (!uri.starts_with("file://")) return "(not a file URI) " + uri;
  std::string path;
  for (size_t i = 7; i < uri.size(); ++i) {
    // "%0A" gives 0 * 16 + 10, a line break; a "%" with fewer than two characters after it is
    // copied as it stands.
    if (uri[i] == '%' && i + 2 < uri.size()) {
      path += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

std::string StringOfGVariant(const std::string& text) {
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return "(not a string) " + text;
  std::string value;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '\'') return "(unescaped quote) " + text;
    if (text[i] != '\\') {
      value += text[i];
    } else if (text[++i] == 'u') {
      value += static_cast<char>(std::stoi(text.substr(i + 1, 4), nullptr, 16));
      i += 4;
    } else {
      value += text[i];
    }
  }
  return value;
}

std::string PathOfGVariantUri(const std::string& text) { return PathOfUri(StringOfGVariant(text)); }

}  // namespace bz::platform::test
