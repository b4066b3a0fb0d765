#pragma once
// The fixture's search answers: pages of made-up results in the picture
// service's form. The same query always gives the same page, and every
// result's picture URLs point back at the fixture.

#include <string>

namespace bz::fixture {

struct Catalogue {
  int pages = 0;
  int perPage = 0;
};

// The query's values as received; a missing key is the empty text.
struct SearchQuery {
  std::string categories;  // "0"/"1" for general, anime, people
  std::string purity;      // "0"/"1" for sfw, sketchy, nsfw
  std::string sorting;
  std::string order;
  std::string page;
};

// The JSON text of one result page. `baseUrl` is "http://127.0.0.1:PORT".
//
// Every position of categories and purity that holds "1" selects that
// category or purity; an empty value selects the service's defaults (all
// categories, sfw only). The results cycle through every pair of the
// selected ones; with none selected the catalogue is empty. Sorting and
// order pick other results. A page that is not a whole number from 1 up is
// the first page; pages past the last have no results.
std::string SearchAnswer(const Catalogue& catalogue, const SearchQuery& query, const std::string& baseUrl);

// The service's answer to a key it does not accept.
std::string UnauthorizedAnswer();

}  // namespace bz::fixture
