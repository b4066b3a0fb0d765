#pragma once
// The page number, which lives only as the text of the page box: how that
// text reads as a number, how a number is written back, and the previous
// and next page. No step here can overflow.

#include <cstdint>
#include <optional>

#include "core/text.h"

namespace bz {

// Leading white space is skipped, an optional sign taken, then the digits
// up to the first other character. A text without leading digits reads as
// 0; a number beyond the signed 32-bit range reads as the nearest limit.
int32_t PageNumberFromText(const Text& text);

// The plain decimal form: a minus sign for negatives, no leading zeros.
Text PageNumberText(int32_t page);

// None when there is no earlier page (page 1 or below).
std::optional<int32_t> PreviousPage(int32_t page);

// The highest page number stays where it is.
int32_t NextPage(int32_t page);

}  // namespace bz
