#pragma once
// A JSON document or sub-value held in a jsoncpp value, with the member reads
// the rest of the program uses. Names come in as UTF-16 or UTF-8; a name that
// begins with "//" is a path (see WalkPath).
//
// Failures travel as empty results: a text that does not parse gives false, a
// missing member, or one of the wrong type, leaves the out object as it was or
// reads as the empty text. No operation lets an exception of jsoncpp escape.
//
// The text reads (GetMemberText, GetMemberTextW, GetElementText) reach their
// member with jsoncpp's inserting access and so can write: a missing member of
// an object is added as null, a null holder becomes an object holding it, and
// an index past the end of an array grows the array with nulls.

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.h"

namespace bz {

class CJsonObject {
 public:
  // True when the bytes parse and the root is an object or an array. The
  // value holds whatever the reader built, also when the parse fails.
  bool ParseJson(const char* text, int32_t length);

  Text GetMemberTextW(TextView name);
  // out receives a copy of the member when it is an object (an array for
  // GetArrayMember); otherwise out is left as it was. On an array holder the
  // name is read as an element index. The holder never changes.
  void GetObjectMember(TextView name, CJsonObject& out) const;
  void GetArrayMember(TextView name, CJsonObject& out) const;
  std::string GetMemberText(std::string_view name);
  std::string GetElementText(int32_t index);

  // The text of a scalar; empty for null and for containers.
  static std::string ValueToText(const Json::Value& value);

  // path: the path text without its leading "//": member names and [n]
  // element indexes joined by ".", e.g. data.[2].thumbs.small. A missing
  // member or element reads as null. True with out replaced by a copy of the
  // value reached; false, out untouched, for a malformed or negative index
  // and for a step that does not fit the value it meets (a name applied to an
  // array or a scalar, an index to an object or a scalar).
  bool WalkPath(std::string_view path, Json::Value& out) const;

  Json::Value value;

 private:
  // The value a path reaches inside value, or null when the walk fails.
  const Json::Value* Reach(std::string_view path) const;
  void CopyMemberOfType(std::string_view name, Json::ValueType wanted, CJsonObject& out) const;
};

}  // namespace bz
