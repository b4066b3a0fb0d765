#pragma once
// The six result lists of the current page (app_globals.h), filled from the
// service's answer: one entry per element of its "data" array, in order.

#include "core/text.h"
#include "json/json_value.h"

namespace bz {

// The labels shown on the items; a value the table does not know is shown
// as it came.
Text CategoryLabel(const Text& category);
Text PurityLabel(const Text& purity);

void ClearResultLists();

// Clears the lists and refills them from `document`'s "data" array (none
// when it is missing or no array). An element that is no object repeats the
// texts of the last object before it (the answer itself before the first),
// and an element without "thumbs" takes the thumbnail URL of the one before:
// `document` stands for the current element while the lists fill.
void FillResultLists(JsonObject& document);

}  // namespace bz
