/*
 * Checks how JsonValue, JsonObject and JsonArray behave as objects of the common class protocol:
 * class tests, creation, cloning, copying, reset, comparison and streams. Their state is the held
 * JSON document plus the header words, a number and a null-object flag. The operations treat these
 * differently: Clone, CopyFrom and Reset act on the document and the header, IsEqual looks at
 * class and header alone, and the stream calls touch neither stream nor document.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/stream.h"
#include "json/json_value.h"
#include "json_test_values.h"

namespace bz {
namespace {

using test::PrintTo;
using test::ValueOf;

// Passes the size explicitly, as ParseJson reads by length; the result is true only for an object
// or array root.
bool Parse(CJsonObject& holder, const std::string& text) {
  return holder.ParseJson(text.data(), static_cast<int32_t>(text.size()));
}

TEST(JsonValueProtocol, ObjectAndArrayAreKindsOfValue) {
  EXPECT_TRUE(JsonObject().IsKindOf<JsonValue>());
  EXPECT_TRUE(JsonArray().IsKindOf<JsonValue>());
  EXPECT_TRUE(JsonArray().IsKindOf<Object>());
  EXPECT_FALSE(JsonObject().IsKindOf<JsonArray>());
  EXPECT_FALSE(JsonValue().IsKindOf<JsonObject>());
  EXPECT_STREQ(JsonValue::Class().name, "JsonValue");
  EXPECT_STREQ(JsonObject::Class().name, "JsonObject");
  EXPECT_STREQ(JsonArray::Class().name, "JsonArray");
}

// The call is made through the base type, yet the new object must have the class of the object
// behind the reference. Comparing class addresses shows that it is the very same class record.
TEST(JsonValueProtocol, CreateInstanceGivesTheSameClassWithANullValue) {
  JsonArray array;
  ASSERT_TRUE(Parse(array, "[1]"));
  const JsonValue& asValue = array;
  const auto fresh = asValue.CreateInstance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(&fresh->GetClass(), &JsonArray::Class());
  EXPECT_TRUE(static_cast<const JsonArray&>(*fresh).value.isNull());
}

// Changes each side in turn after cloning, so a document shared in either direction would show.
TEST(JsonValueProtocol, CloneSharesNothingWithTheOriginal) {
  JsonObject document;
  ASSERT_TRUE(Parse(document, R"({"a":[1,2]})"));
  document.SetHeaderValue(5);
  const auto clone = document.Clone();
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(&clone->GetClass(), &JsonObject::Class());
  auto& copy = static_cast<JsonObject&>(*clone);
  EXPECT_EQ(copy.headerValue(), 5);

  ASSERT_TRUE(Parse(document, R"({"b":true})"));
  EXPECT_EQ(copy.value, ValueOf(R"({"a":[1,2]})"));
  copy.value["a"].append(3);
  EXPECT_EQ(document.value, ValueOf(R"({"b":true})"));
}

// Names the class that Make creates for the receiver or source of a row.
enum class Kind { Value, Object, Array };

// Kind::Value leaves the switch for the final return, so the function returns an object on all
// paths.
std::unique_ptr<JsonValue> Make(Kind kind) {
  switch (kind) {
    case Kind::Object: return std::make_unique<JsonObject>();
    case Kind::Array: return std::make_unique<JsonArray>();
    case Kind::Value: break;
  }
  return std::make_unique<JsonValue>();
}

struct CopyFromCase {
  const char* label;
  Kind receiver;
  Kind source;
  // What CopyFrom returns: 1 when it copied, 0 when it refused the source.
  int32_t result;
};

class CopyFromCases : public testing::TestWithParam<CopyFromCase> {};

// A receiver accepts only a kind of its own class: a JsonValue any of the
// three, a JsonObject or a JsonArray only its own class.
TEST_P(CopyFromCases, CopiesHeaderAndADeepValueOnlyFromAKindOfTheClass) {
  const CopyFromCase& c = GetParam();
  const auto receiver = Make(c.receiver);
  // Receiver and source differ in document, header value and null flag, so a copy that misses one
  // of them, or a refusal that still writes one, is caught.
  receiver->value = ValueOf(R"({"before":1})");
  receiver->SetHeaderValue(1);
  const auto source = Make(c.source);
  source->value = ValueOf("[7]");
  source->SetHeaderValue(2);
  source->SetNullObject(true);

  EXPECT_EQ(receiver->CopyFrom(*source), c.result);
  if (c.result == 1) {
    EXPECT_EQ(receiver->value, ValueOf("[7]"));
    EXPECT_EQ(receiver->headerValue(), 2);
    EXPECT_TRUE(receiver->IsNullObject());
    // Changing the source after the copy shows that the value is deep: the receiver must still
    // have one element.
    source->value.append(8);
    EXPECT_EQ(receiver->value.size(), 1u);
  } else {
    EXPECT_EQ(receiver->value, ValueOf(R"({"before":1})"));
    EXPECT_EQ(receiver->headerValue(), 1);
    EXPECT_FALSE(receiver->IsNullObject());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CopyFromCases,
    testing::Values(CopyFromCase{"ValueFromValue", Kind::Value, Kind::Value, 1},
                    CopyFromCase{"ValueFromObject", Kind::Value, Kind::Object, 1},
                    CopyFromCase{"ValueFromArray", Kind::Value, Kind::Array, 1},
                    CopyFromCase{"ObjectFromObject", Kind::Object, Kind::Object, 1},
                    CopyFromCase{"ObjectFromValue", Kind::Object, Kind::Value, 0},
                    CopyFromCase{"ObjectFromArray", Kind::Object, Kind::Array, 0},
                    CopyFromCase{"ArrayFromArray", Kind::Array, Kind::Array, 1},
                    CopyFromCase{"ArrayFromObject", Kind::Array, Kind::Object, 0},
                    CopyFromCase{"ArrayFromValue", Kind::Array, Kind::Value, 0}),
    [](const auto& info) { return info.param.label; });

// Derives from the protocol directly and not from JsonValue, which makes it a source that even the
// base class must refuse.
class Unrelated : public Protocol<Unrelated> {
 public:
  static constexpr const char* kClassName = "Unrelated";
};

TEST(JsonValueProtocol, CopyFromAnUnrelatedClassChangesNothing) {
  JsonValue receiver;
  receiver.value = ValueOf("[1]");
  EXPECT_EQ(receiver.CopyFrom(Unrelated()), 0);
  EXPECT_EQ(receiver.value, ValueOf("[1]"));
}

// All three parts are set to something other than their defaults first, so each check below proves
// a change.
TEST(JsonValueProtocol, ResetClearsHeaderAndValue) {
  JsonObject document;
  ASSERT_TRUE(Parse(document, R"({"a":1})"));
  document.SetHeaderValue(3);
  document.SetNullObject(true);
  document.Reset();
  EXPECT_TRUE(document.value.isNull());
  EXPECT_EQ(document.headerValue(), 0);
  EXPECT_FALSE(document.IsNullObject());
}

// Only class and header words count; the held documents never do.
TEST(JsonValueProtocol, IsEqualComparesClassAndHeaderWordsOnly) {
  JsonObject first, second;
  ASSERT_TRUE(Parse(first, R"({"a":1})"));
  ASSERT_TRUE(Parse(second, "[2]"));
  EXPECT_EQ(first.IsEqual(second), 1);

  second.SetHeaderValue(1);
  EXPECT_EQ(first.IsEqual(second), 0);
  // Puts the header value back, so that the null flag alone makes the next comparison fail.
  second.SetHeaderValue(0);
  second.SetNullObject(true);
  EXPECT_EQ(first.IsEqual(second), 0);

  // With equal header words the class decides, and it must match exactly in both directions: a
  // JsonObject is a kind of JsonValue but not equal to one.
  EXPECT_EQ(first.IsEqual(JsonValue()), 0);
  EXPECT_EQ(JsonValue().IsEqual(first), 0);
  EXPECT_EQ(JsonArray().IsEqual(JsonObject()), 0);
}

// Saving writes no bytes. Loading consumes none, although the stream holds a valid object, and
// keeps the present document.
TEST(JsonValueProtocol, HasNoStreamFormAndTheDefaultText) {
  JsonObject document;
  ASSERT_TRUE(Parse(document, R"({"a":1})"));
  MemoryStream stream;
  document.SaveToStream(stream);
  EXPECT_EQ(stream.contents().size(), 0u);

  MemoryStream input(ByteBuffer(std::string_view("{}")));
  document.LoadFromStream(input);
  EXPECT_EQ(input.readPosition(), 0u);
  EXPECT_EQ(document.value, ValueOf(R"({"a":1})"));

  // Only the quoted class name is looked for, so the rest of the default text may change without
  // breaking this test.
  EXPECT_NE(document.ToText().find(u"\"JsonObject\""), Text::npos);
}

}  // namespace
}  // namespace bz
