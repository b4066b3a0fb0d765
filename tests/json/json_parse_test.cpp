/*
 * Checks what CJsonObject::ParseJson accepts, what it returns and what it leaves in the value. It
 * returns true only when an object or array could be read as the root, yet a failed parse can
 * still change the value: whatever was read before the error stays. Only a text that fails at its
 * first token leaves earlier content alone. The remaining tests cover the length argument, a
 * second parse into the same holder and very deep nesting.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/cjson_object.h"
#include "json_test_values.h"

namespace bz {
namespace {

using test::PrintTo;
using test::ValueOf;

// The result and the held value are separate expectations, because a false result does not mean
// that nothing was stored.
struct ParseCase {
  const char* label;
  std::string text;
  bool parsed;
  std::string heldAfter;  // JSON text of what the value holds afterwards
};

class ParseJsonCases : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseJsonCases, AcceptsOnlyContainerRootsAndKeepsWhatWasRead) {
  const ParseCase& c = GetParam();
  CJsonObject holder;
  EXPECT_EQ(holder.ParseJson(c.text.data(), static_cast<int32_t>(c.text.size())), c.parsed);
  EXPECT_EQ(holder.value, ValueOf(c.heldAfter));
}

// The reader tolerates comments, a trailing comma, a UTF-8 signature and other characters after
// the root. Scalar roots are stored although the call returns false. A text that breaks off keeps
// the containers opened so far, with null for the value being read: {"a":[1,{"b": leaves
// {"a":[1,{"b":null}]}.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseJsonCases,
    testing::Values(
        ParseCase{"Object", R"({"a":1,"b":[true,null]})", true, R"({"a":1,"b":[true,null]})"},
        ParseCase{"Array", "[1,2]", true, "[1,2]"},
        ParseCase{"ObjectThenOtherCharacters", R"({"a":1} trailing ]")", true, R"({"a":1})"},
        ParseCase{"TrailingComma", "[1,2,]", true, "[1,2]"},
        ParseCase{"Comments", "/* lead */ {\"a\": 1 // after\n}", true, R"({"a":1})"},
        ParseCase{"Utf8Signature", "\xEF\xBB\xBF{\"a\":1}", true, R"({"a":1})"},
        ParseCase{"RepeatedNameKeepsTheLast", R"({"a":1,"a":2})", true, R"({"a":2})"},
        ParseCase{"NonAsciiKeptAsUtf8", "{\"\xE4\xB8\xAD\":\"\\u6587\"}", true,
                  "{\"\xE4\xB8\xAD\":\"\xE6\x96\x87\"}"},
        ParseCase{"NumberRoot", "42", false, "42"},
        ParseCase{"StringRoot", R"("text")", false, R"("text")"},
        ParseCase{"BooleanRoot", "true", false, "true"},
        ParseCase{"StopsInsideAnArray", "[1,2", false, "[1,2]"},
        ParseCase{"StopsInsideAMember", R"({"a":[1,{"b":)", false, R"({"a":[1,{"b":null}]})"},
        ParseCase{"SingleQuotes", "['a']", false, "[null]"},
        ParseCase{"NumericKey", "{1:2}", false, "{}"},
        ParseCase{"SpecialFloat", "[NaN]", false, "[null]"},
        ParseCase{"Empty", "", false, "null"},
        ParseCase{"OnlySpaceAndComment", " /* nothing */ ", false, "null"},
        ParseCase{"NotJson", "<html>", false, "null"}),
    [](const auto& info) { return info.param.label; });

// A text that fails at its first token leaves the value's content as it was.
TEST(ParseJson, NothingReadLeavesTheValueAsItWas) {
  // Non-null content, so that a reset to null would be seen.
  const Json::Value before = ValueOf(R"({"keep":[1,2]})");
  const std::string notJson = "x";
  const std::string object = "{}";
  struct Call {
    const char* label;
    const char* text;
    int32_t length;
  };
  // The object text is valid JSON, so only its length of -1 can make that call fail. The last call
  // pairs a null pointer with a positive length, which must fail without reading through the
  // pointer.
  for (const Call& call : {Call{"null text", nullptr, 0}, Call{"empty text", "", 0},
                           Call{"not JSON", notJson.data(), 1},
                           Call{"negative length", object.data(), -1},
                           Call{"null text with a length", nullptr, 5}}) {
    SCOPED_TRACE(call.label);
    CJsonObject holder;
    holder.value = before;
    EXPECT_FALSE(holder.ParseJson(call.text, call.length));
    EXPECT_EQ(holder.value, before);
  }
}

// The first five characters are a complete array; what follows lies beyond the length and must not
// reach the value.
TEST(ParseJson, ReadsOnlyTheGivenLength) {
  const std::string text = R"([1,2]{"beyond":true})";
  CJsonObject holder;
  EXPECT_TRUE(holder.ParseJson(text.data(), 5));
  EXPECT_EQ(holder.value, ValueOf("[1,2]"));
  EXPECT_FALSE(holder.ParseJson(text.data(), 4));  // "[1,2" without its bracket
}

// The second root has another type than the first, so any merging of the two documents would show.
TEST(ParseJson, ReplacesAnEarlierDocument) {
  CJsonObject holder;
  ASSERT_TRUE(holder.ParseJson(R"({"a":1})", 7));
  ASSERT_TRUE(holder.ParseJson("[3]", 3));
  EXPECT_EQ(holder.value, ValueOf("[3]"));
}

// Builds depth opening characters followed by as many closing ones: depth 2 with brackets gives
// [[]].
std::string Nested(int depth, char open, char close) {
  return std::string(depth, open) + std::string(depth, close);
}

// Together with the 1001 levels of the next test this fixes the limit to the exact level.
TEST(ParseJson, NestingUpToTheReadersLimitParses) {
  const std::string text = Nested(1000, '[', ']');
  CJsonObject holder;
  EXPECT_TRUE(holder.ParseJson(text.data(), static_cast<int32_t>(text.size())));
}

// Beyond the reader's stack limit jsoncpp throws; the parse fails instead
// and the value keeps the outer levels the reader had built.
TEST(ParseJson, NestingBeyondTheReadersLimitFailsWithoutThrowing) {
  struct Deep {
    const char* label;
    std::string text;
  };
  // These objects are neither given an innermost value nor closed; the depth is reached long
  // before the end of the text.
  std::string deepObjects;
  for (int i = 0; i < 100000; ++i) deepObjects += R"({"a":)";
  for (const Deep& deep : {Deep{"one level too deep", Nested(1001, '[', ']')},
                           Deep{"100000 arrays", Nested(100000, '[', ']')},
                           Deep{"100000 open arrays", std::string(100000, '[')},
                           Deep{"100000 objects", deepObjects}}) {
    SCOPED_TRACE(deep.label);
    CJsonObject holder;
    // Starts as true, so a call that throws before assigning fails the check below as well.
    bool parsed = true;
    EXPECT_NO_THROW(parsed = holder.ParseJson(deep.text.data(), static_cast<int32_t>(deep.text.size())));
    EXPECT_FALSE(parsed);
    EXPECT_TRUE(holder.value.isArray() || holder.value.isObject());
    // Each text has one child per level, so the outermost container must hold exactly one.
    EXPECT_EQ(holder.value.size(), 1u);
  }
}

}  // namespace
}  // namespace bz
