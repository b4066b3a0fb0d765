#pragma once
// Texts of the program: UTF-16 inside, UTF-8 at the edges (JSON, HTTP bodies,
// file names, everything handed to libcurl).

#include <string>
#include <string_view>
#include <vector>

namespace bz {

using Text = std::u16string;
using TextView = std::u16string_view;
using TextArray = std::vector<Text>;

// Every unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(TextView text);

// Every invalid, overlong or truncated sequence, and every encoded surrogate,
// becomes U+FFFD.
Text Utf8ToUtf16(std::string_view text);

// Narrow literals and numbers into program texts (ASCII and UTF-8 sources).
inline Text ToText(std::string_view utf8) { return Utf8ToUtf16(utf8); }

}  // namespace bz
