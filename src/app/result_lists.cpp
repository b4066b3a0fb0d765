#include "app/result_lists.h"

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

void ClearResultLists() {
  for (TextArray* list : {&resultUrls, &resultCategoryLabels, &resultPurityLabels, &resultResolutions, &resultPaths,
                          &resultThumbUrls})
    list->clear();
}

void FillResultLists(JsonObject& document) {
  ClearResultLists();
  JsonArray results;
  JsonObject thumbs;
  document.GetArrayMember(u"data", results);
  for (Json::ArrayIndex i = 0; i < results.value.size(); ++i) {
    const Json::Value& element = results.value[i];
    if (element.isObject()) document.value = element;
    resultUrls.push_back(document.GetMemberTextW(u"url"));
    resultCategoryLabels.push_back(CategoryLabel(document.GetMemberTextW(u"category")));
    resultPurityLabels.push_back(PurityLabel(document.GetMemberTextW(u"purity")));
    resultResolutions.push_back(document.GetMemberTextW(u"resolution"));
    resultPaths.push_back(document.GetMemberTextW(u"path"));
    document.GetObjectMember(u"thumbs", thumbs);
    resultThumbUrls.push_back(thumbs.GetMemberTextW(u"small"));
  }
}

}  // namespace bz
