#pragma once
// The six result lists of the current page (app_globals.h), read from the
// service's answer: one entry per element of its "data" array, in order.

#include <cstddef>

#include "core/text.h"
#include "json/json_value.h"

namespace bz {

// The labels shown on the items; a value the table does not know is shown
// as it came.
Text CategoryLabel(const Text& category);
Text PurityLabel(const Text& purity);

// A page shows this many results at most, the first ones of its answer: the
// service sends 24 to 64, and an answer of millions must not become millions
// of items.
inline constexpr size_t kMaxResultsPerPage = 100;

// One page's entries, list by list, as the result lists will hold them.
struct ResultPage {
  TextArray urls;
  TextArray categoryLabels;
  TextArray purityLabels;
  TextArray resolutions;
  TextArray paths;      // full-size picture URLs
  TextArray thumbUrls;  // thumbnail URLs
};

// The entries of `document`'s "data" array (none when it is missing or no
// array), up to the first kMaxResultsPerPage. An element that is no object
// repeats the texts of the last object before it (the answer itself before
// the first), and an element without "thumbs" takes the thumbnail URL of the
// one before: `document` stands for the current element while the page is
// read. Touches no global, so it may run on any thread.
ResultPage ReadResultPage(JsonObject& document);

// On the UI thread: `page` becomes the result lists, whatever they held.
void StoreResultLists(ResultPage page);

}  // namespace bz
