/*
 * Checks the two ways a JSON value becomes text. ValueToText gives the bare text of a scalar and
 * an empty string for null and containers, while ToCompactJsonText writes any of the tested values
 * as JSON on one line. Both tables share one row type, with the input parsed from JSON text first.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/cjson_object.h"
#include "json/json_text.h"
#include "json_test_values.h"

namespace bz {
namespace {

using test::PrintTo;
using test::ValueOf;

// A value as JSON text and the text it is written as.
struct WrittenCase {
  const char* label;
  std::string json;
  std::string text;
};

class ValueToTextCases : public testing::TestWithParam<WrittenCase> {};

TEST_P(ValueToTextCases, GivesTheScalarsTextAndNothingForOthers) {
  EXPECT_EQ(CJsonObject::ValueToText(ValueOf(GetParam().json)), GetParam().text);
}

// Integers keep their exact digits past 32 bits, up to the largest unsigned 64-bit number. Reals
// are written with 17 significant digits, so 0.1 becomes 0.10000000000000001, and a whole real
// keeps its ".0". Strings come without quotes and keep an embedded NUL.
INSTANTIATE_TEST_SUITE_P(
    Types, ValueToTextCases,
    testing::Values(WrittenCase{"Null", "null", ""}, WrittenCase{"True", "true", "true"},
                    WrittenCase{"False", "false", "false"}, WrittenCase{"String", R"("a b")", "a b"},
                    WrittenCase{"StringWithNul", R"("a\u0000b")", std::string("a\0b", 3)},
                    WrittenCase{"Integer", "-2147483649", "-2147483649"},
                    WrittenCase{"Unsigned", "18446744073709551615", "18446744073709551615"},
                    WrittenCase{"Real", "0.5", "0.5"}, WrittenCase{"WholeReal", "2.0", "2.0"},
                    WrittenCase{"RealKeepsEveryDigit", "0.1", "0.10000000000000001"},
                    WrittenCase{"LargeReal", "1e300", "1.0000000000000001e+300"},
                    WrittenCase{"Array", "[1]", ""}, WrittenCase{"Object", R"({"a":1})", ""}),
    [](const auto& info) { return info.param.label; });

class CompactTextCases : public testing::TestWithParam<WrittenCase> {};

TEST_P(CompactTextCases, WritesOneLineWithoutSpaces) {
  EXPECT_EQ(ToCompactJsonText(ValueOf(GetParam().json)), GetParam().text);
}

// An escaped non-ASCII character is written as plain UTF-8, whereas quotes, backslashes and
// control characters stay escaped. Null gives "null" here, not an empty text.
INSTANTIATE_TEST_SUITE_P(
    Values, CompactTextCases,
    testing::Values(WrittenCase{"Array", "[ 1, 2 ]", "[1,2]"},
                    WrittenCase{"EmptyContainers", R"({ "a" : [ ], "b" : { } })", R"({"a":[],"b":{}})"},
                    WrittenCase{"Nested", "{\n  \"a\": [1, {\"b\": null}],\n  \"c\": true\n}",
                                R"({"a":[1,{"b":null}],"c":true})"},
                    WrittenCase{"NonAsciiAsUtf8", R"(["\u4e2d"])", "[\"\xE4\xB8\xAD\"]"},
                    WrittenCase{"Escapes", R"(["q\"\\\n\u0001"])", R"(["q\"\\\n\u0001"])"},
                    WrittenCase{"Scalar", "42", "42"}, WrittenCase{"Null", "null", "null"}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace bz
