/*
 * Checks reads of one member or element of a CJsonObject, by name, by index and as UTF-16 text.
 * Table rows build a holder from JSON text, make one call and compare the result with the row. The
 * copying reads must leave the holder as it was, so their rows state only what lands in out. The
 * text reads may add a null for what they did not find, so the rows of GetMemberText and
 * GetElementText also state the holder afterwards. Two single tests cover a call whose target is
 * the holder itself and the growth caused by a UTF-16 read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "json/cjson_object.h"
#include "json_test_values.h"

namespace bz {
namespace {

using test::PrintTo;
using test::HolderOf;
using test::ValueOf;

// The sentinel is put into out before a copy. No row expects this value as its copied result, so a
// write to out cannot pass for an untouched one, not even a write of null.
const Json::Value& Untouched() {
  static const Json::Value sentinel = ValueOf(R"({"untouched":true})");
  return sentinel;
}

// Chooses the twin to call: Object for GetObjectMember, Array for GetArrayMember.
enum class Wanted { Object, Array };

// The label also becomes the end of the test's name, so it has to be unique within its table and
// made of letters, digits and underscores, as GoogleTest demands.
struct CopyCase {
  const char* label;
  std::string holder;
  std::string name;  // UTF-8, converted for the call; may hold a NUL
  Wanted wanted;
  std::optional<std::string> copied;  // none: out stays as it was
};

class CopyMemberCases : public testing::TestWithParam<CopyCase> {};

// The twins copy a member of the wanted type into out and never change the
// holder; every other case leaves out exactly as it was.
TEST_P(CopyMemberCases, CopiesOnlyAMemberOfTheWantedType) {
  const CopyCase& c = GetParam();
  const CJsonObject holder = HolderOf(c.holder);
  CJsonObject out;
  // A default out would hold null, and a stray assignment of null would then go unnoticed.
  out.value = Untouched();
  const Text name = Utf8ToUtf16(c.name);
  if (c.wanted == Wanted::Object)
    holder.GetObjectMember(name, out);
  else
    holder.GetArrayMember(name, out);
  EXPECT_EQ(out.value, c.copied ? ValueOf(*c.copied) : Untouched());
  // Compared with a fresh parse of the same text, so a member added by the lookup would show here.
  EXPECT_EQ(holder.value, ValueOf(c.holder));
}

// On an array holder the name is read as a number: "1" reaches [2,3], " +1x" reads as 1 and "data"
// as 0. An index of -1, one equal to the size (2 here) or one too large for 32 bits leaves out
// alone, as does an element of the other container type. The six characters of "m\0junk" find the
// member m, because the name ends at its first NUL.
INSTANTIATE_TEST_SUITE_P(
    Members, CopyMemberCases,
    testing::Values(
        CopyCase{"ObjectMember", R"({"m":{"x":1}})", "m", Wanted::Object, R"({"x":1})"},
        CopyCase{"ArrayMember", R"({"m":[1,2]})", "m", Wanted::Array, "[1,2]"},
        CopyCase{"MissingMember", R"({"m":{}})", "other", Wanted::Object, std::nullopt},
        CopyCase{"StringMemberWantedAsObject", R"({"m":"s"})", "m", Wanted::Object, std::nullopt},
        CopyCase{"ArrayMemberWantedAsObject", R"({"m":[1]})", "m", Wanted::Object, std::nullopt},
        CopyCase{"ObjectMemberWantedAsArray", R"({"m":{}})", "m", Wanted::Array, std::nullopt},
        CopyCase{"NullHolder", "null", "m", Wanted::Object, std::nullopt},
        CopyCase{"ScalarHolder", "42", "m", Wanted::Object, std::nullopt},
        CopyCase{"NameUpToItsNul", R"({"m":{"x":1}})", std::string("m\0junk", 6), Wanted::Object, R"({"x":1})"},
        CopyCase{"NonAsciiName", "{\"\xE4\xB8\xAD\":[true]}", "\xE4\xB8\xAD", Wanted::Array, "[true]"},
        CopyCase{"ElementByIndex", "[[1],[2,3]]", "1", Wanted::Array, "[2,3]"},
        CopyCase{"NegativeIndex", "[[1],[2,3]]", "-1", Wanted::Array, std::nullopt},
        CopyCase{"IndexAtTheEnd", "[[1],[2,3]]", "2", Wanted::Array, std::nullopt},
        CopyCase{"HugeIndex", "[[1],[2,3]]", "99999999999", Wanted::Array, std::nullopt},
        CopyCase{"ElementOfTheWrongType", R"([[1],{"a":1}])", "1", Wanted::Array, std::nullopt},
        CopyCase{"ObjectElement", R"([[1],{"a":1}])", "1", Wanted::Object, R"({"a":1})"},
        CopyCase{"WordReadsAsIndexZero", R"([{"a":1}])", "data", Wanted::Object, R"({"a":1})"},
        CopyCase{"IndexAfterSpaceAndSign", R"([{"a":1},[]])", " +1x", Wanted::Array, "[]"}),
    [](const auto& info) { return info.param.label; });

// The wanted member lives inside the value that gets overwritten, so it must be taken out before
// the old content is released.
TEST(CopyMember, OutMayBeTheHolderItself) {
  CJsonObject holder = HolderOf(R"({"m":{"x":[1,2]}})");
  holder.GetObjectMember(u"m", holder);
  EXPECT_EQ(holder.value, ValueOf(R"({"x":[1,2]})"));
}

// A read by name (GetMemberText) or by index (GetElementText).
using Key = std::variant<std::string, int32_t>;

// The alternative held by key picks the method: a string goes to GetMemberText, an int32_t to
// GetElementText. The last field is JSON text for the holder after the read, with whatever the
// read added.
struct TextCase {
  const char* label;
  std::string holder;
  Key key;
  std::string text;
  std::string holderAfter;
};

// Shared by two tables: Members reads by name, Elements by index.
class TextReadCases : public testing::TestWithParam<TextCase> {};

// The text reads use inserting access: what they add shows in the holder.
TEST_P(TextReadCases, ReadTheTextFormAndAddWhatWasMissing) {
  const TextCase& c = GetParam();
  CJsonObject holder = HolderOf(c.holder);
  const std::string text = std::holds_alternative<int32_t>(c.key)
                               ? holder.GetElementText(std::get<int32_t>(c.key))
                               : holder.GetMemberText(std::get<std::string>(c.key));
  EXPECT_EQ(text, c.text);
  // Compared as compact text, since a read past the end makes an array grow by index and
  // operator== would then tell it from a parsed one.
  EXPECT_EQ(ToCompactJsonText(holder.value), test::Compact(c.holderAfter));
}

// Index 3 on ["e0"] grows the array to four elements, so that index 3 exists, and gives an empty
// text; -1 adds nothing. The name "error" reads as index 0 on an array, which gives e0 or turns []
// into [null]. A null holder becomes an object with the missing name, while number and string
// holders stay as they are. Unlike the name, a text keeps its NUL and what follows it.
INSTANTIATE_TEST_SUITE_P(
    Members, TextReadCases,
    testing::Values(
        TextCase{"String", R"({"a":"x"})", "a", "x", R"({"a":"x"})"},
        TextCase{"ObjectAsCompactJson", R"({"o":{ "k" : [1, 2] }})", "o", R"({"k":[1,2]})",
                 R"({"o":{"k":[1,2]}})"},
        TextCase{"True", R"({"t":true})", "t", "true", R"({"t":true})"},
        TextCase{"False", R"({"f":false})", "f", "false", R"({"f":false})"},
        TextCase{"NegativeInteger", R"({"i":-12})", "i", "-12", R"({"i":-12})"},
        TextCase{"LargeUnsigned", R"({"u":18446744073709551615})", "u", "18446744073709551615",
                 R"({"u":18446744073709551615})"},
        TextCase{"NullMember", R"({"n":null})", "n", "", R"({"n":null})"},
        TextCase{"StringWithNul", R"({"s":"a\u0000b"})", "s", std::string("a\0b", 3), R"({"s":"a\u0000b"})"},
        TextCase{"MissingMemberIsAdded", R"({"a":1})", "b", "", R"({"a":1,"b":null})"},
        TextCase{"NullHolderBecomesAnObject", "null", "b", "", R"({"b":null})"},
        TextCase{"NameUpToItsNul", R"({"a":"x"})", std::string("a\0b", 3), "x", R"({"a":"x"})"},
        TextCase{"ArrayHolderReadsAnElement", R"(["e0","e1"])", "error", "e0", R"(["e0","e1"])"},
        TextCase{"EmptyArrayHolderGrows", "[]", "error", "", "[null]"},
        TextCase{"IndexPastTheEndGrows", R"(["e0"])", "3", "", R"(["e0",null,null,null])"},
        TextCase{"NegativeIndexAddsNothing", R"(["e0"])", "-1", "", R"(["e0"])"},
        TextCase{"ScalarHolderHasNoMembers", "42", "a", "", "42"},
        TextCase{"StringHolderHasNoMembers", R"("s")", "a", "", R"("s")"}),
    [](const auto& info) { return info.param.label; });

// On an object the index serves as a decimal member name, so 3 finds "3" and -2 finds "-2", and a
// missing one is added as null. A null holder stays null here, whereas a read by name turns it
// into an object.
INSTANTIATE_TEST_SUITE_P(
    Elements, TextReadCases,
    testing::Values(
        TextCase{"Element", "[10,20]", 1, "20", "[10,20]"},
        TextCase{"ContainerElement", R"([{"a":[]}])", 0, R"({"a":[]})", R"([{"a":[]}])"},
        TextCase{"PastTheEndGrows", "[10]", 2, "", "[10,null,null]"},
        TextCase{"NegativeAddsNothing", "[10]", -1, "", "[10]"},
        TextCase{"ObjectMemberOfThatNumber", R"({"3":"three"})", 3, "three", R"({"3":"three"})"},
        TextCase{"ObjectMemberOfANegativeNumber", R"({"-2":"m"})", -2, "m", R"({"-2":"m"})"},
        TextCase{"ObjectGainsTheMissingNumber", "{}", 3, "", R"({"3":null})"},
        TextCase{"NullHolderStaysNull", "null", 3, "", "null"},
        TextCase{"ScalarHolder", "42", 0, "", "42"}),
    [](const auto& info) { return info.param.label; });

// Name and expected text are UTF-16, while the holder is JSON text in UTF-8.
struct WideCase {
  const char* label;
  std::string holder;
  Text name;
  Text text;
};

class MemberTextWCases : public testing::TestWithParam<WideCase> {};

TEST_P(MemberTextWCases, ConvertsNameAndTextBetweenUtf16AndUtf8) {
  const WideCase& c = GetParam();
  CJsonObject holder = HolderOf(c.holder);
  EXPECT_EQ(holder.GetMemberTextW(c.name), c.text);
}

// The returned text stops at a NUL, so "a\0b" comes back as "a", unlike the UTF-8 read. A byte
// that is not valid UTF-8 turns into U+FFFD. An unpaired surrogate in the name also becomes
// U+FFFD, which is why it finds the member named EF BF BD. The literal with \xFF is split because
// the following b would otherwise be taken as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Conversions, MemberTextWCases,
    testing::Values(
        WideCase{"Ascii", R"({"url":"https://a/b"})", u"url", u"https://a/b"},
        WideCase{"NonAscii", "{\"\xE5\x88\x86\xE7\xB1\xBB\":\"\xE5\x8A\xA8\xE6\xBC\xAB\"}", u"分类", u"动漫"},
        WideCase{"OutsideTheBasicPlane", R"({"e":"\ud83d\ude00"})", u"e", u"\U0001F600"},
        WideCase{"TextUpToItsNul", R"({"s":"a\u0000b"})", u"s", u"a"},
        WideCase{"InvalidUtf8InTheText", "{\"s\":\"a\xFF" "b\"}", u"s", u"a\uFFFDb"},
        WideCase{"UnpairedSurrogateInTheName", "{\"\xEF\xBF\xBD\":\"r\"}", Text(1, u'\xD800'), u"r"},
        WideCase{"NameUpToItsNul", R"({"a":"x"})", Text(u"a\0b", 3), u"x"},
        WideCase{"Missing", R"({"a":"x"})", u"b", u""}),
    [](const auto& info) { return info.param.label; });

// The UTF-16 read inserts just as the UTF-8 one does.
TEST(MemberTextW, MissingMemberGrowsTheHolderByOneNull) {
  CJsonObject holder = HolderOf(R"({"a":1,"b":2})");
  EXPECT_EQ(holder.GetMemberTextW(u"error"), u"");
  // The size is checked before the next line, because operator[] on a non-const value would itself
  // add the missing member.
  EXPECT_EQ(holder.value.size(), 3u);
  EXPECT_TRUE(holder.value["error"].isNull());

  // A default holder has a null value, which the read by name turns into an object.
  CJsonObject empty;
  EXPECT_EQ(empty.GetMemberTextW(u"error"), u"");
  EXPECT_EQ(empty.value, ValueOf(R"({"error":null})"));
}

}  // namespace
}  // namespace bz
