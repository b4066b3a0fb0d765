#pragma once
// The scan of a response's header lines for its Set-Cookie values and its
// redirect location. The values are cut by position, after the 12 characters
// of "Set-Cookie: " and the 10 of "Location: ", without skipping white space;
// a final CR LF is dropped.

#include "core/text.h"

namespace bz {

// Appends one entry to cookies per line starting with "Set-Cookie" (any
// case, "Set-Cookie2" included); location takes the value of every line
// starting with "Location" (any case), so the last one wins.
void ScanHeaderLines(const TextArray& headerLines, TextArray& cookies, Text& location);

}  // namespace bz
