#include "http/header_scan.h"

#include <string_view>

namespace bz {
namespace {

constexpr std::u16string_view kSetCookie = u"Set-Cookie";
constexpr size_t kSetCookieCut = 12;  // "Set-Cookie: "
constexpr std::u16string_view kLocation = u"Location";
constexpr size_t kLocationCut = 10;  // "Location: "

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

bool StartsWithIgnoringCase(TextView line, TextView prefix) {
  if (line.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (AsciiLower(line[i]) != AsciiLower(prefix[i])) return false;
  return true;
}

Text ValueAfter(TextView line, size_t cut) {
  TextView value = line.size() > cut ? line.substr(cut) : TextView();
  if (value.ends_with(u"\r\n")) value.remove_suffix(2);
  return Text(value);
}

}  // namespace

void ScanHeaderLines(const TextArray& headerLines, TextArray& cookies, Text& location) {
  for (const Text& line : headerLines) {
    if (StartsWithIgnoringCase(line, kSetCookie))
      cookies.push_back(ValueAfter(line, kSetCookieCut));
    else if (StartsWithIgnoringCase(line, kLocation))
      location = ValueAfter(line, kLocationCut);
  }
}

}  // namespace bz
