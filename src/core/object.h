#pragma once
// The common object protocol. Every object carries two header words (a
// null-object flag and a header integer) and offers the same generic
// operations. A class adopts it with `Protocol<Derived, Base>` and states
// only where it differs:
//   - kClassName, the name in its class record;
//   - AssignMembers(const Derived&), what CopyFrom and Reset copy beyond the
//     header words (nothing by default);
//   - MembersEqual(const Derived&), what IsEqual compares beyond class and
//     header words (nothing by default);
//   - any protocol operation it overrides outright.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "core/stream.h"
#include "core/text.h"

namespace bz {

class Object;

struct ClassRecord {
  const char* name;
  const ClassRecord* base;                 // null for the root
  std::unique_ptr<Object> (*factory)();    // null for classes that cannot be made alone

  bool IsKindOf(const ClassRecord& other) const {
    for (const ClassRecord* r = this; r != nullptr; r = r->base)
      if (r == &other) return true;
    return false;
  }
};

class Object {
 public:
  static constexpr const char* kClassName = "Object";
  static const ClassRecord& Class();

  virtual ~Object() = default;

  virtual const ClassRecord& GetClass() const { return Class(); }
  bool IsKindOf(const ClassRecord& record) const { return GetClass().IsKindOf(record); }
  template <class T>
  bool IsKindOf() const { return IsKindOf(T::Class()); }

  // A new object of the same class, as its default constructor makes it.
  std::unique_ptr<Object> CreateInstance() const;
  // A new object of the same class, then assignment from this one.
  virtual std::unique_ptr<Object> Clone() const;
  // 1 after copying from an object of a kind of this class; 0, changing
  // nothing, for any other.
  virtual int32_t CopyFrom(const Object& other);
  // Assignment from a default-constructed object.
  virtual void Reset();
  // Same class and header words, then whatever the class compares.
  virtual int32_t IsEqual(const Object& other) const;
  virtual Text ToText() const;
  virtual void LoadFromStream(Stream&) {}
  virtual void SaveToStream(Stream&) const {}
  virtual void BeforeAssign() {}

  bool IsNullObject() const { return nullFlag_ != 0; }
  void SetNullObject(bool isNull) { nullFlag_ = isNull ? 1 : 0; }
  int32_t headerValue() const { return headerValue_; }
  void SetHeaderValue(int32_t value) { headerValue_ = value; }

 protected:
  Object() = default;
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;

  void CopyHeader(const Object& other) {
    nullFlag_ = other.nullFlag_;
    headerValue_ = other.headerValue_;
  }
  void ClearHeader() { nullFlag_ = headerValue_ = 0; }
  bool SameClassAndHeader(const Object& other) const {
    return &GetClass() == &other.GetClass() && nullFlag_ == other.nullFlag_ &&
           headerValue_ == other.headerValue_;
  }

  // The defaults that Protocol falls back on when a class adds nothing.
  void AssignMembers(const Object&) {}
  bool MembersEqual(const Object&) const { return true; }

 private:
  int32_t nullFlag_ = 0;
  int32_t headerValue_ = 0;
};

template <class Derived, class Base = Object>
class Protocol : public Base {
 public:
  using Base::Base;

  static const ClassRecord& Class() {
    static const ClassRecord record{Derived::kClassName, &Base::Class(), Factory()};
    return record;
  }
  const ClassRecord& GetClass() const override { return Class(); }

  int32_t CopyFrom(const Object& other) override {
    const auto* source = dynamic_cast<const Derived*>(&other);
    if (source == nullptr || !other.IsKindOf(this->GetClass())) return 0;
    if (source == this) return 1;
    this->BeforeAssign();
    this->CopyHeader(other);
    self().AssignMembers(*source);
    return 1;
  }

  void Reset() override {
    if constexpr (std::is_default_constructible_v<Derived>) {
      this->BeforeAssign();
      this->ClearHeader();
      const Derived fresh;
      self().AssignMembers(fresh);
    }
  }

  int32_t IsEqual(const Object& other) const override {
    const auto* typed = dynamic_cast<const Derived*>(&other);
    return typed != nullptr && this->SameClassAndHeader(other) && self().MembersEqual(*typed);
  }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
  const Derived& self() const { return static_cast<const Derived&>(*this); }

  static constexpr auto Factory() -> std::unique_ptr<Object> (*)() {
    if constexpr (std::is_default_constructible_v<Derived> && !std::is_abstract_v<Derived>)
      return [] { return std::unique_ptr<Object>(std::make_unique<Derived>()); };
    else
      return nullptr;
  }
};

}  // namespace bz
