/*
 * Checks two steps of a search without a window or a service: turning a sort entry into the
 * service's key, and joining the parameters into the request's URL.
 */
#include <gtest/gtest.h>

#include "app/search_query.h"

namespace bz {
namespace {

TEST(SearchQuery, SortEntriesMapToTheServicesKeysAndNothingElseDoes) {
  // Entries on either side of 0 to 4 must give nullopt, not a neighbouring key.
  const std::pair<int32_t, std::optional<Text>> cases[] = {
      {0, u"hot"},   {1, u"date_added"}, {2, u"toplist"},      {3, u"random"},
      {4, u"favorites"}, {5, std::nullopt}, {-1, std::nullopt}, {INT32_MIN, std::nullopt}};
  for (const auto& [entry, key] : cases) EXPECT_EQ(SortingKeyOfEntry(entry), key) << entry;
}

TEST(SearchQuery, TheUrlJoinsEveryValueAsItIsInTheServicesOrder) {
  // The last value, the API key, is empty, so the URL ends at the page with no apikey parameter.
  const SearchParameters parameters{u"101", u"000", u"1920x1080", u"toplist", u"2", u""};
  EXPECT_EQ(SearchUrl(u"https://service.test", parameters),
            u"https://service.test/api/v1/search?categories=101&purity=000&atleast=1920x1080&sorting=toplist"
            u"&order=desc&page=2");
  SearchParameters keyed = parameters;
  keyed.page = u"1#x&y=z";
  keyed.apiKey = u" ";  // a key of blanks is still a key
  EXPECT_EQ(SearchUrl(u"http://h", keyed),
            u"http://h/api/v1/search?categories=101&purity=000&atleast=1920x1080&sorting=toplist&order=desc"
            u"&page=1#x&y=z&apikey= ");
}

}  // namespace
}  // namespace bz
