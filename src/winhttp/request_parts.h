#pragma once
// Checks and conversions of what a caller hands to the library, so that no
// text can change the shape of the URL or of the request it becomes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bz::winhttp {

// Case-insensitive comparison of ASCII texts.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// A host name fit for a URL: letters, digits, "-", ".", "_" and non-ASCII
// (international names); nothing that could end the host part.
bool IsValidHostName(std::string_view host);

// A method name: one HTTP token.
bool IsValidVerb(std::string_view verb);

// The request target for an object name (path and query): a leading "/" is
// ensured, and bytes that may not stand in a request target (controls,
// blanks, non-ASCII, "\"#<>\\^`{|}" and a "%" that does not begin an escape)
// are percent-encoded. A "#" is sent as "%23", never taken for a fragment
// mark, so that no part of the query is lost.
std::string RequestTarget(std::string_view objectName);

// The lines of a header block: split at "\n", a "\r" before it dropped,
// empty lines skipped. Null when a line is not "name: value" with a token
// name, or holds another control character.
std::optional<std::vector<std::string>> HeaderLines(std::string_view block);

// The value of a header line "name: value", without the blanks around it.
std::string_view HeaderValue(std::string_view line);

// Whether `lines` hold a line for the header `name`.
bool HasHeader(const std::vector<std::string>& lines, std::string_view name);

}  // namespace bz::winhttp
