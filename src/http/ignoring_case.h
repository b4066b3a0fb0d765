#pragma once
// Comparing and searching texts without regard to the case of letters
// (A-Z and a-z; URLs and header names are ASCII).

#include <cstddef>
#include <cstdint>

#include "core/text.h"

namespace bz {

// 0 when the texts are equal ignoring case, otherwise negative or positive by
// their first difference (a text that is the start of the other comes first).
int32_t CompareTextIgnoringCase(TextView a, TextView b);

// Where `needle` first occurs in `text` at or after `from`, ignoring case;
// Text::npos when it does not.
size_t FindIgnoringCase(TextView text, TextView needle, size_t from = 0);

// Whether the first needle.size() characters of `text` equal `needle`,
// ignoring case.
bool StartsWithIgnoringCase(TextView text, TextView needle);

}  // namespace bz
