// Filling the result lists from answers of every shape.

#include <gtest/gtest.h>

#include "app/app_globals.h"
#include "app/result_lists.h"

namespace bz {
namespace {

// A copy of the six global lists. The member order must match the braced return in FillFrom, since
// all six have the same type and a mix-up would still compile.
struct Lists {
  TextArray urls, categories, purities, resolutions, paths, thumbs;
};

// The page read from `answer`, as the result lists hold it once stored.
Lists FillFrom(const std::string& answer) {
  JsonObject document;
  // EXPECT and not ASSERT, because gtest's fatal checks cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(document.ParseJson(answer.data(), static_cast<int32_t>(answer.size())));
  StoreResultLists(ReadResultPage(document));
  return {resultUrls, resultCategoryLabels, resultPurityLabels, resultResolutions, resultPaths, resultThumbUrls};
}

// Matching is case-sensitive: "Anime" and "SFW" are not the service's spellings and come back
// unchanged.
TEST(ResultLists, LabelsTranslateTheServicesValuesExactlyAndKeepTheRest) {
  const std::pair<Text, Text> categories[] = {
      {u"general", u"常规"}, {u"anime", u"二次元"}, {u"people", u"三次元"}, {u"Anime", u"Anime"}, {u"", u""}};
  for (const auto& [value, label] : categories) EXPECT_EQ(CategoryLabel(value), label);
  const std::pair<Text, Text> purities[] = {
      {u"sfw", u"适合工作场景"}, {u"sketchy", u"粗略"}, {u"nsfw", u"不适合工作场景"}, {u"SFW", u"SFW"}};
  for (const auto& [value, label] : purities) EXPECT_EQ(PurityLabel(value), label);
}

TEST(ResultLists, EachElementGivesOneEntryPerListInAnswerOrder) {
  const Lists lists = FillFrom(R"({"data":[
      {"url":"u0","category":"anime","purity":"nsfw","resolution":"1x1","path":"p0","thumbs":{"small":"t0"}},
      {"url":"u1","category":"people","purity":"odd","resolution":"2x2","path":"p1","thumbs":{"small":"t1"}}]})");
  EXPECT_EQ(lists.urls, (TextArray{u"u0", u"u1"}));
  EXPECT_EQ(lists.categories, (TextArray{u"二次元", u"三次元"}));
  EXPECT_EQ(lists.purities, (TextArray{u"不适合工作场景", u"odd"}));
  EXPECT_EQ(lists.resolutions, (TextArray{u"1x1", u"2x2"}));
  EXPECT_EQ(lists.paths, (TextArray{u"p0", u"p1"}));
  EXPECT_EQ(lists.thumbs, (TextArray{u"t0", u"t1"}));
}

TEST(ResultLists, AMissingThumbsTakesTheOneBeforeAndAMissingMemberIsEmpty) {
  // The first element has no thumbs and nothing before it, so its entry is empty. The second sets
  // t1, which the third and the fourth, whose thumbs is a string, then repeat. A missing path is
  // not carried over in this way.
  const Lists lists = FillFrom(R"({"data":[{"url":"u0"},{"url":"u1","thumbs":{"small":"t1"}},{"url":"u2"},
      {"url":"u3","thumbs":"not an object"}]})");
  EXPECT_EQ(lists.thumbs, (TextArray{u"", u"t1", u"t1", u"t1"}));
  EXPECT_EQ(lists.paths, (TextArray{u"", u"", u"", u""}));
}

TEST(ResultLists, AnElementThatIsNoObjectRepeatsTheTextsBeforeIt) {
  // The leading null has nothing to repeat and gives empty texts. The four non-objects after u1
  // repeat both u1 and p1. The last element is an object again, so its missing path is empty and
  // not p1.
  const Lists lists = FillFrom(R"({"data":[null,{"url":"u1","path":"p1"},3,"text",true,[1],{"url":"u6"}]})");
  EXPECT_EQ(lists.urls, (TextArray{u"", u"u1", u"u1", u"u1", u"u1", u"u1", u"u6"}));
  EXPECT_EQ(lists.paths, (TextArray{u"", u"p1", u"p1", u"p1", u"p1", u"p1", u""}));
}

TEST(ResultLists, DataThatIsEmptyMissingOrNoArrayEmptiesTheLists) {
  for (const char* answer : {R"({"data":[]})", R"({})", R"({"data":{"url":"u"}})", R"({"data":"x"})"}) {
    // Old entries are planted first, so that empty lists prove the store replaced them.
    resultUrls = {u"old"};
    resultThumbUrls = {u"old"};
    const Lists lists = FillFrom(answer);
    EXPECT_TRUE(lists.urls.empty()) << answer;
    EXPECT_TRUE(lists.thumbs.empty()) << answer;
  }
}

TEST(ResultLists, APageTakesTheFirstHundredResultsOfALongerAnswer) {
  // Just below, at and just above the limit, then far beyond it.
  for (const int count : {99, 100, 101, 10000}) {
    std::string answer = R"({"data":[)";
    for (int i = 0; i < count; ++i) {
      // Every element but the first starts with a comma.
      answer += i ? R"(,{"url":"u)" : R"({"url":"u)";
      answer += std::to_string(i);
      answer += R"(","thumbs":{"small":"t"}})";
    }
    answer += "]}";
    const Lists lists = FillFrom(answer);
    // With 99 results all are kept and the last is u98; with 101 the list stops at 100 entries and
    // the last is u99.
    const size_t expected = std::min<size_t>(count, kMaxResultsPerPage);
    EXPECT_EQ(lists.thumbs.size(), expected) << count;
    EXPECT_EQ(lists.paths.size(), expected) << count;
    // The last result kept is result expected - 1, "u" and its number.
    std::string last = std::to_string(expected - 1);
    last.insert(0, 1, 'u');
    EXPECT_EQ(lists.urls.back(), ToText(last)) << count;
  }
}

}  // namespace
}  // namespace bz
