#include "platform/x_display_name.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>

namespace bz::platform {
namespace {

// The part of a DISPLAY value that picks the server: which host (empty for
// the local socket) and which display of it.
struct XServer {
  std::string host;
  unsigned long number = 0;

  bool operator==(const XServer&) const = default;
};

bool IsDecimal(std::string_view digits, unsigned long& value) {
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc();
}

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// As libxcb parses the value: the protocol ends at the last "/", the host
// at the last ":", the screen follows a "." after the number.
std::optional<XServer> ServerOf(std::string_view display) {
  std::string_view protocol;
  if (const size_t slash = display.rfind('/'); slash != std::string_view::npos) {
    protocol = display.substr(0, slash);
    display.remove_prefix(slash + 1);
  }
  const size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = display.substr(0, colon);
  std::string_view rest = display.substr(colon + 1);
  const std::string_view number = rest.substr(0, rest.find('.'));
  XServer server;
  if (!IsDecimal(number, server.number)) return std::nullopt;
  unsigned long screen = 0;
  if (number.size() < rest.size() && !IsDecimal(rest.substr(number.size() + 1), screen)) return std::nullopt;

  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const bool local = protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"));
  if (local) return server;
  if (!protocol.empty() && protocol != "tcp" && protocol != "inet" && protocol != "inet6") return std::nullopt;
  // Over TCP a missing host is "localhost", as X takes it.
  server.host = host.empty() ? "localhost" : Lowercase(host);
  return server;
}

}  // namespace

bool SameXDisplay(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const std::optional<XServer> first = ServerOf(a);
  return first && first == ServerOf(b);
}

}  // namespace bz::platform
