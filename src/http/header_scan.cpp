/*
 * Picks cookies and the redirect target out of header lines in one pass, adding to cookies already
 * collected and leaving location untouched when no line matches.
 */
#include "http/header_scan.h"

#include <string_view>

#include "http/ignoring_case.h"

namespace bz {
namespace {

constexpr std::u16string_view kSetCookie = u"Set-Cookie";
constexpr size_t kSetCookieCut = 12;  // "Set-Cookie: "
constexpr std::u16string_view kLocation = u"Location";
constexpr size_t kLocationCut = 10;  // "Location: "

Text ValueAfter(TextView line, size_t cut) {
  // The length check keeps substr from throwing on a short line. "Location: /a" with CR LF has 14
  // characters; cutting 10 and the line end leaves "/a".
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
