/*
 * Checks member names that start with "//", which are walked as a path of steps instead of being
 * looked up as one name. Each row sends the same path through WalkPath, both copying twins and
 * both text reads, and expects them to agree on the value reached. Unlike a plain read by name, a
 * path adds nothing to the holder. Two single tests show that contrast and a copy whose target is
 * the holder itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "json/cjson_object.h"
#include "json/json_text.h"
#include "json_test_values.h"

namespace bz {
namespace {

using test::PrintTo;
using test::HolderOf;
using test::ValueOf;

constexpr const char* kTwoNumbers = R"({"a":[10,20]})";

// A null that was reached is the text "null" in the last field, which differs from none: the first
// assigns null to out, the second leaves out as it was.
struct PathCase {
  const char* label;
  std::string holder;
  std::string name;                    // with its leading "//"
  std::optional<std::string> reached;  // none: the walk fails
};

class PathCases : public testing::TestWithParam<PathCase> {};

// Every road of a path: WalkPath itself, the twins (which assign whatever the
// walk reached, of any type) and the text read. None changes the holder.
TEST_P(PathCases, WalksWithoutChangingTheHolder) {
  const PathCase& c = GetParam();
  const Json::Value original = ValueOf(c.holder);
  const Json::Value untouched = ValueOf(R"({"untouched":true})");
  // For a walk that fails the expected value is the sentinel, so the same comparisons serve both
  // outcomes.
  const Json::Value expected = c.reached ? ValueOf(*c.reached) : untouched;
  CJsonObject holder = HolderOf(c.holder);

  Json::Value walked = untouched;
  // WalkPath takes the path without its leading "//"; the other reads need the prefix to tell a
  // path from a name.
  EXPECT_EQ(holder.WalkPath(c.name.substr(2), walked), c.reached.has_value());
  EXPECT_EQ(walked, expected);

  CJsonObject asObject, asArray;
  asObject.value = asArray.value = untouched;
  holder.GetObjectMember(Utf8ToUtf16(c.name), asObject);
  holder.GetArrayMember(Utf8ToUtf16(c.name), asArray);
  EXPECT_EQ(asObject.value, expected);
  EXPECT_EQ(asArray.value, expected);

  // A failed walk and a reached null both read as empty text, so only the checks above can tell
  // them apart.
  const std::string textForm = c.reached ? TextForm(expected) : std::string();
  EXPECT_EQ(holder.GetMemberText(c.name), textForm);
  EXPECT_EQ(holder.GetMemberTextW(Utf8ToUtf16(c.name)), Utf8ToUtf16(textForm));

  // Made after all five calls, so an insertion by any of them is caught.
  EXPECT_EQ(holder.value, original);
}

// Dots separate the steps, and an index needs brackets in a step of its own: "//a.[1]" goes to
// [10,20] and then to 20, while "//a[1]" fails. A missing name or an index past the end gives
// null, and null accepts further names and indexes. A negative index fails even on null, as do a
// missing closing bracket and a step that does not suit the container. One final dot after a name
// is ignored, but "//." alone means the empty name.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathCases,
    testing::Values(
        PathCase{"EmptyPathIsTheWholeValue", kTwoNumbers, "//", kTwoNumbers},
        PathCase{"WholeScalarValue", "42", "//", "42"},
        PathCase{"Element", kTwoNumbers, "//a.[1]", "20"},
        PathCase{"Member", kTwoNumbers, "//a", "[10,20]"},
        PathCase{"FinalDotEndsTheWalk", kTwoNumbers, "//a.", "[10,20]"},
        PathCase{"ElementPastTheEndIsNull", kTwoNumbers, "//a.[5]", "null"},
        PathCase{"NegativeIndexFails", kTwoNumbers, "//a.[-1]", std::nullopt},
        PathCase{"IndexWithoutBracketFails", kTwoNumbers, "//a.[1", std::nullopt},
        PathCase{"IndexAfterBlankWithTail", kTwoNumbers, "//a.[ 1x]", "20"},
        PathCase{"IndexWithTailAfterBracket", kTwoNumbers, "//a.[1]tail", "20"},
        PathCase{"EmptyBracketsReadAsZero", kTwoNumbers, "//a.[]", "10"},
        PathCase{"MissingMemberIsNull", kTwoNumbers, "//b", "null"},
        PathCase{"NullTakesMembersAndIndexes", kTwoNumbers, "//b.c.[3].d", "null"},
        PathCase{"BadIndexAfterNullStillFails", kTwoNumbers, "//b.[-1]", std::nullopt},
        PathCase{"NameOnAnArrayFails", kTwoNumbers, "//a.x", std::nullopt},
        PathCase{"IndexOnAnObjectFails", kTwoNumbers, "//[0]", std::nullopt},
        PathCase{"NameOnAScalarFails", R"({"s":"str"})", "//s.x", std::nullopt},
        PathCase{"NameWithIndexFails", kTwoNumbers, "//a[1]", std::nullopt},
        PathCase{"StringIsReachedAsItIs", R"({"s":"str"})", "//s", R"("str")"},
        PathCase{"EmptyNameBetweenDots", R"({"a":{"":{"b":"deep"}}})", "//a..b", R"("deep")"},
        PathCase{"LeadingDotIsTheEmptyName", R"({"":{"x":1}})", "//.x", "1"},
        PathCase{"LoneDotIsTheEmptyName", R"({"":{"x":1}})", "//.", R"({"x":1})"},
        PathCase{"PathUpToItsNul", kTwoNumbers, std::string("//a.[1]\0.x", 10), "20"},
        PathCase{"ElementsOfElements", "[1,[2,3]]", "//[1].[0]", "2"},
        PathCase{"ThumbnailOfTheThirdResult", R"({"data":[{},{},{"thumbs":{"small":"u"}}]})",
                 "//data.[2].thumbs.small", R"("u")"},
        PathCase{"OnANullHolder", "null", "//x.[0]", "null"}),
    [](const auto& info) { return info.param.label; });

TEST(Path, MissingMemberOnThePathAddsNothing) {
  CJsonObject holder = HolderOf(R"({"a":[10,20]})");
  EXPECT_EQ(holder.GetMemberText("//a.[5]"), "");
  EXPECT_EQ(holder.GetMemberText("//missing"), "");
  EXPECT_EQ(holder.value, ValueOf(R"({"a":[10,20]})"));
  // The plain road, unlike the path, adds the member.
  EXPECT_EQ(holder.GetMemberText("missing"), "");
  // The member a and the newly added one.
  EXPECT_EQ(holder.value.size(), 2u);
}

// The array sits two levels inside the value it replaces, so it has to survive the release of its
// parents.
TEST(Path, OutMayBeTheHolderItself) {
  CJsonObject holder = HolderOf(R"({"a":{"b":[1]}})");
  holder.GetArrayMember(u"//a.b", holder);
  EXPECT_EQ(holder.value, ValueOf("[1]"));
}

}  // namespace
}  // namespace bz
