/*
 * The constructor parses both lists once, and ProxyFor then answers each request from the stored
 * entries. A proxy entry is cut out by Split, loses its scheme prefix and is brought into one URL
 * form by ProxyAddress; an entry that fails there is dropped and the others still count. Lookup
 * tries the bypass patterns first, then an entry for the scheme, then a general one.
 */
#include "winhttp/proxy_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "winhttp/request_parts.h"

namespace bz::winhttp {
namespace {

// Runs of separators count as one, so no part is ever empty. The parts are views into `text` and
// must not outlive it.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  size_t at = 0;
  while ((at = text.find_first_not_of(separators, at)) != std::string_view::npos) {
    const size_t end = std::min(text.find_first_of(separators, at), text.size());
    parts.push_back(text.substr(at, end - at));
    at = end;
  }
  return parts;
}

bool IsPort(std::string_view digits) {
  unsigned port = 0;
  // from_chars reports an error for empty or overflowing digits but stops quietly at the first
  // other character; comparing `end` is what refuses "80x" or "80/".
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  return error == std::errc() && end == digits.data() + digits.size() && port >= 1 &&
         port <= 65535;
}

// "http://host:port" for "[http://]host[:port]", or "" when it is not one.
std::string ProxyAddress(std::string_view server) {
  constexpr std::string_view kHttp = "http://";
  if (server.size() >= kHttp.size() && EqualsIgnoringCase(server.substr(0, kHttp.size()), kHttp))
    server.remove_prefix(kHttp.size());
  // The first colon divides host from port, so a bracketed IPv6 address leaves "[" as host and is
  // refused. "proxy:" has an empty port and is refused too, rather than given the default.
  const size_t colon = server.find(':');
  const std::string_view host = server.substr(0, colon);
  const std::string_view port =
      colon == std::string_view::npos ? std::string_view("80") : server.substr(colon + 1);
  if (!IsValidHostName(host) || !IsPort(port)) return {};
  return std::string(kHttp).append(host).append(":").append(port);
}

// `text` against `pattern`, where "*" matches any run of characters.
bool MatchesPattern(std::string_view text, std::string_view pattern) {
  const size_t star = pattern.find('*');
  if (star == std::string_view::npos) return EqualsIgnoringCase(text, pattern);
  const std::string_view head = pattern.substr(0, star);
  if (text.size() < head.size() || !EqualsIgnoringCase(text.substr(0, head.size()), head))
    return false;
  const std::string_view rest = pattern.substr(star + 1);
  // The star may take nothing or all the remaining text, hence `<=`. For "a.corp" against
  // "*.corp", the try at 1 leaves ".corp" on both sides and matches.
  for (size_t at = head.size(); at <= text.size(); ++at)
    if (MatchesPattern(text.substr(at), rest)) return true;
  return false;
}

}  // namespace

ProxySettings::ProxySettings(std::string_view proxyList, std::string_view bypassList) {
  for (std::string_view entry : Split(proxyList, "; \t\r\n")) {
    std::string scheme;
    if (const size_t equals = entry.find('='); equals != std::string_view::npos) {
      scheme = entry.substr(0, equals);
      // ProxyFor compares schemes exactly, so the stored one must be lower case, as must the one
      // its caller passes.
      std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      entry.remove_prefix(equals + 1);
    }
    std::string address = ProxyAddress(entry);
    if (!address.empty()) entries_.push_back({std::move(scheme), std::move(address)});
  }
  for (std::string_view entry : Split(bypassList, ";, \t\r\n")) bypass_.emplace_back(entry);
}

std::string ProxySettings::ProxyFor(std::string_view scheme, std::string_view host) const {
  if (entries_.empty() || Bypasses(host)) return {};
  // When a scheme is listed twice, the first usable entry wins.
  const auto named = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.scheme == scheme; });
  if (named != entries_.end()) return named->address;
  const auto general = std::find_if(entries_.begin(), entries_.end(),
                                    [](const Entry& e) { return e.scheme.empty(); });
  return general != entries_.end() ? general->address : std::string();
}

bool ProxySettings::Bypasses(std::string_view host) const {
  return std::any_of(bypass_.begin(), bypass_.end(), [&](const std::string& entry) {
    if (EqualsIgnoringCase(entry, "<local>")) return host.find('.') == std::string_view::npos;
    return MatchesPattern(host, entry);
  });
}

}  // namespace bz::winhttp
