#pragma once
// A session's proxy settings in the system library's text forms.
//
// Proxy list: entries separated by ";" or blanks, each
// "[scheme=][http://]host[:port]". A request uses the entry named for its
// scheme, otherwise the first entry without a scheme; with neither it goes
// direct. The port defaults to 80.
//
// Bypass list: entries separated by ";", "," or blanks. "<local>" matches
// every host name without a dot; any other entry is a host pattern in which
// "*" stands for any run of characters, compared ignoring case.

#include <string>
#include <string_view>
#include <vector>

namespace bz::winhttp {

class ProxySettings {
 public:
  // A direct connection.
  ProxySettings() = default;
  ProxySettings(std::string_view proxyList, std::string_view bypassList);

  // Whether the lists named at least one usable proxy.
  bool HasProxy() const { return !entries_.empty(); }

  // "http://host:port" of the proxy for a request to `host` over `scheme`
  // ("http" or "https"), or "" to connect directly.
  std::string ProxyFor(std::string_view scheme, std::string_view host) const;

 private:
  struct Entry {
    std::string scheme;   // "" for every scheme
    std::string address;  // "http://host:port"
  };

  bool Bypasses(std::string_view host) const;

  std::vector<Entry> entries_;
  std::vector<std::string> bypass_;
};

}  // namespace bz::winhttp
