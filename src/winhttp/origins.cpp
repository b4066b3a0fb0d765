/*
 * Splits and resolves URLs with libcurl's URL parser and rewrites Referer lines for a hop to
 * another origin. Resolve does the parsing; the Referer functions build on it and take its empty
 * result as a sign to drop the line.
 */
#include "winhttp/origins.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "winhttp/request_parts.h"

namespace bz::winhttp {

std::string ResolvedUrl::Origin() const {
  // Host names ignore case, so "Example.com" and "example.com" must give the same text.
  std::string lowerHost = host;
  std::transform(lowerHost.begin(), lowerHost.end(), lowerHost.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme + "://" + lowerHost + ":" + port;
}

ResolvedUrl Resolve(const std::string& url, const std::string& location) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), curl_url_cleanup);
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      (!location.empty() &&
       curl_url_set(parts.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK))
    return {};
  ResolvedUrl resolved;
  struct Wanted {
    CURLUPart part;
    std::string* text;
    unsigned int flags;
  };
  for (const Wanted wanted : {Wanted{CURLUPART_URL, &resolved.url, 0},
                              Wanted{CURLUPART_SCHEME, &resolved.scheme, 0},
                              Wanted{CURLUPART_HOST, &resolved.host, 0},
                              Wanted{CURLUPART_PORT, &resolved.port, CURLU_DEFAULT_PORT}}) {
    char* value = nullptr;
    if (curl_url_get(parts.get(), wanted.part, &value, wanted.flags) != CURLUE_OK) return {};
    *wanted.text = value;
    curl_free(value);
  }
  if (resolved.scheme != "http" && resolved.scheme != "https") return {};
  return resolved;
}

std::string RefererForOtherOrigin(const std::string& referer) {
  const ResolvedUrl parts = Resolve(referer);
  if (parts.url.empty()) return {};
  const bool defaultPort = parts.port == (parts.scheme == "https" ? "443" : "80");
  return parts.scheme + "://" + parts.host + (defaultPort ? "" : ":" + parts.port) + "/";
}

std::vector<std::string> LinesForOtherOrigin(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    // The name is compared without its colon; a line that has none is compared whole.
    if (!EqualsIgnoringCase(std::string_view(line).substr(0, line.find(':')), "Referer")) {
      kept.push_back(line);
    } else if (const std::string origin = RefererForOtherOrigin(std::string(HeaderValue(line)));
               !origin.empty()) {
      kept.push_back("Referer: " + origin);
    }
  }
  return kept;
}

}  // namespace bz::winhttp
