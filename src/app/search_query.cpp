/*
 * Turns the state of the search controls into the pieces of a request and joins them into its URL.
 * Nothing is checked or escaped on the way, so callers must pass values that can stand in a query
 * as they are.
 */
#include "app/search_query.h"

#include <array>

#include "kit/control_attributes.h"
#include "kit/format/layout_schema.h"

namespace bz {

std::optional<Text> SortingKeyOfEntry(int32_t index) {
  static constexpr std::array<const char16_t*, 5> kKeys = {u"hot", u"date_added", u"toplist", u"random",
                                                            u"favorites"};
  if (index < 0 || index >= static_cast<int32_t>(kKeys.size())) return std::nullopt;
  return Text(kKeys[static_cast<size_t>(index)]);
}

Text ToggleDigits(std::span<const kit::Handle> buttons) {
  Text digits;
  // Three buttons with the first and last selected give "101".
  for (const kit::Handle button : buttons)
    digits += kit::GetAttribute_SuperbuttonEx(button, kit::button_attribute::kSelected) != 0 ? u'1' : u'0';
  return digits;
}

Text SearchUrl(const Text& serviceAddress, const SearchParameters& parameters) {
  Text url = serviceAddress + u"/api/v1/search?categories=" + parameters.categories + u"&purity=" +
             parameters.purity + u"&atleast=" + parameters.atleast + u"&sorting=" + parameters.sorting +
             u"&order=desc&page=" + parameters.page;
  // Without a key the parameter is left out altogether rather than sent empty.
  if (!parameters.apiKey.empty()) url += u"&apikey=" + parameters.apiKey;
  return url;
}

}  // namespace bz
