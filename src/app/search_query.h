#pragma once
// The parts of one search request: the service's sorting key of a sort box
// entry, the filter digits of three toggle buttons and the search URL.

#include <cstdint>
#include <optional>
#include <span>

#include "core/text.h"
#include "kit/kit_types.h"

namespace bz {

// The sorting key of the sort box's entry `index` ("hot", "date_added",
// "toplist", "random", "favorites"); none for any other index.
std::optional<Text> SortingKeyOfEntry(int32_t index);

// One "0" or "1" per button, in order: "1" for a selected button.
Text ToggleDigits(std::span<const kit::Handle> buttons);

struct SearchParameters {
  Text categories;
  Text purity;
  Text atleast;
  Text sorting;
  Text page;
  Text apiKey;
};

// The service's search URL. The values are joined as they are, none of them
// URL-encoded, in the order the service expects; "apikey" comes last and
// only when the key is not empty.
Text SearchUrl(const Text& serviceAddress, const SearchParameters& parameters);

}  // namespace bz
