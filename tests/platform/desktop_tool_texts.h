#pragma once
// Reads back the forms in which the desktops' tools are given a picture.

#include <string>

namespace bz::platform::test {

// The value of one hexadecimal digit.
int HexValue(char c);

// The path of a file:// URI.
std::string PathOfUri(const std::string& uri);

// The string a GVariant text of a string reads as.
std::string StringOfGVariant(const std::string& text);

// The path of a file:// URI in a GVariant text of a string.
std::string PathOfGVariantUri(const std::string& text);

}  // namespace bz::platform::test
