/*
 * Cuts a URL into host, port and object path without validating it. Host and port come from the
 * same authority slice, split at one colon. The path is found by looking for the host text again
 * in the whole URL, so it depends on what UrlHost returns.
 */
#include "http/url_parts.h"

#include <algorithm>
#include <limits>

#include "http/ignoring_case.h"

namespace bz {
namespace {

size_t SchemeLength(TextView url) {
  if (StartsWithIgnoringCase(url, u"http://")) return 7;
  if (StartsWithIgnoringCase(url, u"https://")) return 8;
  return 0;
}

TextView Authority(TextView url) {
  const size_t scheme = SchemeLength(url);
  if (scheme > 0) {
    const TextView rest = url.substr(scheme);
    return rest.substr(0, rest.find(u'/'));
  }
  const size_t slash = url.find(u'/');
  if (slash == TextView::npos || slash == 0) return url;
  return url.substr(0, slash);
}

// The first ":" of the authority after its first character.
size_t PortColon(TextView authority) { return authority.find(u':', 1); }

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The leading number of `text` as a C library would read it, held to the
// 32-bit range.
int32_t LeadingNumber(TextView text) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  int64_t value = 0;
  // One above the largest int32_t, so that "-2147483648" keeps its value while "2147483648" is
  // held to 2147483647. Clamping at each digit keeps value * 10 far inside 64 bits, however long
  // the number is.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
    value = std::min(kLimit, value * 10 + (text[at] - u'0'));
  value = negative ? -value : std::min(value, kLimit - 1);
  return static_cast<int32_t>(value);
}

}  // namespace

Text UrlHost(TextView url) {
  const TextView authority = Authority(url);
  return Text(authority.substr(0, PortColon(authority)));
}

int32_t UrlPort(TextView url) {
  const TextView authority = Authority(url);
  if (authority.empty()) return 0;
  const size_t colon = PortColon(authority);
  if (colon != TextView::npos) return LeadingNumber(authority.substr(colon + 1));
  return StartsWithIgnoringCase(url, u"https://") ? 443 : 80;
}

Text UrlObjectPath(TextView url) {
  if (url.empty()) return {};
  const size_t host = FindIgnoringCase(url, UrlHost(url), 1);
  const size_t slash = url.find(u'/', host == Text::npos ? 0 : host);
  if (slash == TextView::npos || slash == 0) return u"/";
  return Text(url.substr(slash));
}

}  // namespace bz
