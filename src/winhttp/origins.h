#pragma once
// URLs as a redirect leads from one to the next, and what of a request's
// header lines may go along to another origin (scheme, host and port).

#include <string>
#include <vector>

namespace bz::winhttp {

struct ResolvedUrl {
  std::string url;
  std::string scheme;  // "http" or "https"
  std::string host;
  std::string port;  // the scheme's default when the URL names none

  // Scheme, host (in lower case) and port: equal for URLs of one origin.
  std::string Origin() const;
};

// `url` itself, or `location` taken relative to it; empty when the result is
// no http(s) URL.
ResolvedUrl Resolve(const std::string& url, const std::string& location = {});

// The header lines of a request for a hop to another origin than the one
// they were given for. A Referer names only its URL's origin there, as
// browsers send it across origins by default, so that the path and query
// (a search's query holds the API key) stay where they were sent to; a
// Referer that is no http(s) URL is left out. Every other line goes as it is.
std::vector<std::string> LinesForOtherOrigin(const std::vector<std::string>& lines);

// A Referer value for another origin, by the same rule: "" leaves it out.
std::string RefererForOtherOrigin(const std::string& referer);

}  // namespace bz::winhttp
