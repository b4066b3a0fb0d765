#include "json/json_text.h"

#include <json/writer.h>

#include "json/cjson_object.h"

namespace bz {

std::string ToCompactJsonText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

std::string TextForm(const Json::Value& value) {
  return value.isArray() || value.isObject() ? ToCompactJsonText(value) : CJsonObject::ValueToText(value);
}

// Reals keep jsoncpp's own form (17 significant digits, ".0" added to a whole
// number), the same digits the compact writer gives, so a real reads back
// exactly as it was parsed.
std::string CJsonObject::ValueToText(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue:
    case Json::arrayValue:
    case Json::objectValue:
      return {};
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      value.getString(&begin, &end);
      return std::string(begin, end);
    }
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
      return value.asString();
  }
  return {};
}

}  // namespace bz
