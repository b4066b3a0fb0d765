#include <gtest/gtest.h>

#include <string>

#include "json/cjson_object.h"
#include "json/json_text.h"
#include "json_test_values.h"

namespace bz {
namespace {

using test::PrintTo;
using test::ValueOf;

struct ScalarCase {
  const char* label;
  std::string json;
  std::string text;
};

class ValueToTextCases : public testing::TestWithParam<ScalarCase> {};

TEST_P(ValueToTextCases, GivesTheScalarsTextAndNothingForOthers) {
  EXPECT_EQ(CJsonObject::ValueToText(ValueOf(GetParam().json)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ValueToTextCases,
    testing::Values(ScalarCase{"Null", "null", ""}, ScalarCase{"True", "true", "true"},
                    ScalarCase{"False", "false", "false"}, ScalarCase{"String", R"("a b")", "a b"},
                    ScalarCase{"StringWithNul", R"("a\u0000b")", std::string("a\0b", 3)},
                    ScalarCase{"Integer", "-2147483649", "-2147483649"},
                    ScalarCase{"Unsigned", "18446744073709551615", "18446744073709551615"},
                    ScalarCase{"Real", "0.5", "0.5"}, ScalarCase{"WholeReal", "2.0", "2.0"},
                    ScalarCase{"RealKeepsEveryDigit", "0.1", "0.10000000000000001"},
                    ScalarCase{"LargeReal", "1e300", "1.0000000000000001e+300"},
                    ScalarCase{"Array", "[1]", ""}, ScalarCase{"Object", R"({"a":1})", ""}),
    [](const auto& info) { return info.param.label; });

struct CompactCase {
  const char* label;
  std::string json;
  std::string compact;
};

class CompactTextCases : public testing::TestWithParam<CompactCase> {};

TEST_P(CompactTextCases, WritesOneLineWithoutSpaces) {
  EXPECT_EQ(ToCompactJsonText(ValueOf(GetParam().json)), GetParam().compact);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CompactTextCases,
    testing::Values(CompactCase{"Array", "[ 1, 2 ]", "[1,2]"},
                    CompactCase{"EmptyContainers", R"({ "a" : [ ], "b" : { } })", R"({"a":[],"b":{}})"},
                    CompactCase{"Nested", "{\n  \"a\": [1, {\"b\": null}],\n  \"c\": true\n}",
                                R"({"a":[1,{"b":null}],"c":true})"},
                    CompactCase{"NonAsciiAsUtf8", R"(["\u4e2d"])", "[\"\xE4\xB8\xAD\"]"},
                    CompactCase{"Escapes", R"(["q\"\\\n\u0001"])", R"(["q\"\\\n\u0001"])"},
                    CompactCase{"Scalar", "42", "42"}, CompactCase{"Null", "null", "null"}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace bz
