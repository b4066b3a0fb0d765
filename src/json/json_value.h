#pragma once
// The JSON value objects of the common object protocol. Their only data is
// the held value; JsonObject and JsonArray differ from JsonValue only in their
// class, which says what the holder is meant to hold (nothing checks it).
//
// CopyFrom accepts a kind of the receiver's class and deep-copies the value;
// Clone gives an object that shares nothing; Reset leaves the value null.
// IsEqual compares class and header words only, never the held values. The
// classes have no stream form.

#include "core/object.h"
#include "json/cjson_object.h"

namespace bz {

class JsonValue : public Protocol<JsonValue>, public CJsonObject {
 public:
  static constexpr const char* kClassName = "JsonValue";
  void AssignMembers(const JsonValue& other) { value = other.value; }
};

class JsonObject : public Protocol<JsonObject, JsonValue> {
 public:
  static constexpr const char* kClassName = "JsonObject";
};

class JsonArray : public Protocol<JsonArray, JsonValue> {
 public:
  static constexpr const char* kClassName = "JsonArray";
};

}  // namespace bz
