#pragma once
// How the member reads take their names apart.

#include <cstdint>
#include <optional>
#include <string_view>

namespace bz {

// A name is looked up by its bytes up to the first NUL.
std::string_view UpToNul(std::string_view name);

// A name taken as an index: leading white space skipped, an optional sign,
// then the digits up to the first other character. No digits read as 0; a
// number beyond the signed 32-bit range reads as the nearer limit.
int32_t ReadIndex(std::string_view name);

// The path text of a name that begins with "//", without those two bytes.
std::optional<std::string_view> PathText(std::string_view name);

}  // namespace bz
