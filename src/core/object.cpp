/*
 * Holds the root class's record and the default operations that classes inherit. Clone makes its
 * object through the record's factory and fills it through the virtual CopyFrom, so a class's own
 * copying rules apply.
 */
#include "core/object.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace bz {

const ClassRecord& Object::Class() {
  static const ClassRecord record{kClassName, nullptr, nullptr};
  return record;
}

std::unique_ptr<Object> Object::CreateInstance() const {
  const auto factory = GetClass().factory;
  return factory ? factory() : nullptr;
}

std::unique_ptr<Object> Object::Clone() const {
  // Null for a class whose record has no factory, as for Object itself.
  auto copy = CreateInstance();
  if (copy) copy->CopyFrom(*this);
  return copy;
}

int32_t Object::CopyFrom(const Object& other) {
  if (!other.IsKindOf(GetClass())) return 0;
  if (&other != this) {
    BeforeAssign();
    CopyHeader(other);
  }
  return 1;
}

void Object::Reset() {
  BeforeAssign();
  ClearHeader();
}

int32_t Object::IsEqual(const Object& other) const { return SameClassAndHeader(other); }

Text Object::ToText() const {
  // Room for "0x", 16 hex digits and the closing zero.
  char address[2 + 16 + 1];
  std::snprintf(address, sizeof address, "0x%" PRIXPTR, reinterpret_cast<uintptr_t>(this));
  std::string text = "无法解析的对象数据,其输出类名为: \"";
  text += GetClass().name;
  text += "\", 地址为: ";
  text += address;
  if (IsNullObject()) text += ", 为空对象";
  return Utf8ToUtf16(text);
}

}  // namespace bz
