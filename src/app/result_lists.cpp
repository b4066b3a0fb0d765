/*
 * Turns the service's JSON answer into one page of results, with category and purity already
 * replaced by their display labels. The page is gathered in a local ResultPage and only then moved
 * into the global lists. The lists grow in step, so one index names the same result in all six.
 */
#include "app/result_lists.h"

#include <algorithm>
#include <utility>

#include "app/app_globals.h"

namespace bz {
namespace {

struct Label {
  const char16_t* value;
  const char16_t* label;
};

Text LabelOf(const Text& value, std::initializer_list<Label> table) {
  for (const Label& entry : table)
    if (value == entry.value) return entry.label;
  return value;
}

}  // namespace

Text CategoryLabel(const Text& category) {
  return LabelOf(category, {{u"general", u"常规"}, {u"anime", u"二次元"}, {u"people", u"三次元"}});
}

Text PurityLabel(const Text& purity) {
  return LabelOf(purity, {{u"sfw", u"适合工作场景"}, {u"sketchy", u"粗略"}, {u"nsfw", u"不适合工作场景"}});
}

ResultPage ReadResultPage(JsonObject& document) {
  ResultPage page;
  JsonArray results;
  JsonObject thumbs;
  document.GetArrayMember(u"data", results);
  // A missing array counts 0 and gives an empty page; 250 elements give 100.
  const Json::ArrayIndex count = std::min<Json::ArrayIndex>(results.value.size(), kMaxResultsPerPage);
  for (Json::ArrayIndex i = 0; i < count; ++i) {
    const Json::Value& element = results.value[i];
    // This overwrites the whole answer, "data" included, which is why the array is taken out
    // before the loop.
    if (element.isObject()) document.value = element;
    page.urls.push_back(document.GetMemberTextW(u"url"));
    page.categoryLabels.push_back(CategoryLabel(document.GetMemberTextW(u"category")));
    page.purityLabels.push_back(PurityLabel(document.GetMemberTextW(u"purity")));
    page.resolutions.push_back(document.GetMemberTextW(u"resolution"));
    page.paths.push_back(document.GetMemberTextW(u"path"));
    // Declared outside the loop, `thumbs` still holds the previous element's object when this one
    // has none.
    document.GetObjectMember(u"thumbs", thumbs);
    page.thumbUrls.push_back(thumbs.GetMemberTextW(u"small"));
  }
  return page;
}

void StoreResultLists(ResultPage page) {
  resultUrls = std::move(page.urls);
  resultCategoryLabels = std::move(page.categoryLabels);
  resultPurityLabels = std::move(page.purityLabels);
  resultResolutions = std::move(page.resolutions);
  resultPaths = std::move(page.paths);
  resultThumbUrls = std::move(page.thumbUrls);
}

}  // namespace bz
