#include "json/cjson_object.h"

#include <json/reader.h>

#include <memory>

#include "json/json_names.h"
#include "json/json_text.h"

namespace bz {
namespace {

std::string NameBytes(TextView name) {
  std::string bytes = Utf16ToUtf8(name);
  bytes.resize(UpToNul(bytes).size());
  return bytes;
}

}  // namespace

bool CJsonObject::ParseJson(const char* text, int32_t length) {
  // Nothing to read: a negative length, or no bytes behind a length, would
  // send the reader outside the text.
  if (length < 0 || (text == nullptr && length != 0)) return false;

  const Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  try {
    if (!reader->parse(text, text + length, &value, nullptr)) return false;
  } catch (const Json::Exception&) {
    // A text nested deeper than the reader's stack limit ends up here. It is
    // a failed parse like any other; the value keeps what the reader built.
    return false;
  }
  return value.isObject() || value.isArray();
}

Text CJsonObject::GetMemberTextW(TextView name) {
  const std::string text = GetMemberText(NameBytes(name));
  return Utf8ToUtf16(UpToNul(text));
}

void CJsonObject::GetObjectMember(TextView name, CJsonObject& out) const {
  CopyMemberOfType(NameBytes(name), Json::objectValue, out);
}

void CJsonObject::GetArrayMember(TextView name, CJsonObject& out) const {
  CopyMemberOfType(NameBytes(name), Json::arrayValue, out);
}

void CJsonObject::CopyMemberOfType(std::string_view name, Json::ValueType wanted, CJsonObject& out) const {
  if (const auto path = PathText(name)) {
    WalkPath(*path, out.value);
    return;
  }
  const Json::Value* member = nullptr;
  if (value.isArray()) {
    const int32_t index = ReadIndex(name);
    if (index >= 0 && static_cast<Json::ArrayIndex>(index) < value.size())
      member = &value[static_cast<Json::ArrayIndex>(index)];
  } else if (value.isObject()) {
    member = value.find(name.data(), name.data() + name.size());
  }
  if (member != nullptr && member->type() == wanted) out.value = *member;
}

std::string CJsonObject::GetMemberText(std::string_view name) {
  name = UpToNul(name);
  if (const auto path = PathText(name)) {
    const Json::Value* reached = Reach(*path);
    return reached != nullptr ? TextForm(*reached) : std::string();
  }
  if (value.isArray()) return GetElementText(ReadIndex(name));
  // A scalar has no members: the read misses like any other.
  if (!value.isNull() && !value.isObject()) return {};
  return TextForm(value[std::string(name)]);
}

std::string CJsonObject::GetElementText(int32_t index) {
  if (value.isObject()) return GetMemberText(std::to_string(index));
  // A negative index names no element; it is not turned into a huge one.
  if (!value.isArray() || index < 0) return {};
  return TextForm(value[static_cast<Json::ArrayIndex>(index)]);
}

}  // namespace bz
