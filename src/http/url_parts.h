#pragma once
// How the one-shot request splits a URL for the connection and the request.
// A URL starts with a scheme when it begins with "http://" or "https://"
// (ignoring case). Its authority is what follows the scheme up to the next
// "/" (without a scheme: what precedes the first "/", or the whole URL when
// it holds none or begins with one); "?", "#" and "@" do not end it.

#include <cstdint>

#include "core/text.h"

namespace bz {

// The authority up to its first ":" after the first character; "" for an
// empty URL or authority.
Text UrlHost(TextView url);

// The number after the authority's first ":" past its first character
// (leading blanks skipped, an optional sign, decimal digits; 0 without
// digits; not range-tested, but held to 32 bits); without such a ":", 443
// for a URL beginning with "https://" and 80 otherwise; 0 for an empty URL
// or authority.
int32_t UrlPort(TextView url);

// The URL from the first "/" at or after where the host occurs (searched
// from the second character), query included; "/" when there is none or it
// is the first character; "" for an empty URL.
Text UrlObjectPath(TextView url);

}  // namespace bz
