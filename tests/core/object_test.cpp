/*
 * Checks the object protocol on four small classes: kinds, creation, cloning, copying, comparison,
 * reset, text and stream form. The classes supply a name and, where they have something to copy or
 * compare, AssignMembers and MembersEqual; the protocol's own methods do the rest. Several tests
 * work through a base reference or mix classes, since the outcome must follow the object's real
 * class and not the type of the reference.
 */
#include "core/object.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

namespace bz {
namespace {

// A small family of classes adopting the protocol: a base with one member,
// a kind of it that adds nothing, and an unrelated class.
class Animal : public Protocol<Animal> {
 public:
  static constexpr const char* kClassName = "Animal";
  int legs = 4;
  void AssignMembers(const Animal& other) { legs = other.legs; }
  bool MembersEqual(const Animal& other) const { return legs == other.legs; }
};

// Adds no members, so copying and comparing legs is left to what Animal defines, while the class
// record is Dog's own.
class Dog : public Protocol<Dog, Animal> {
 public:
  static constexpr const char* kClassName = "Dog";
};

class Stone : public Protocol<Stone> {
 public:
  static constexpr const char* kClassName = "Stone";
};

// Has no AssignMembers, so neither a copy nor a reset touches the count of hook calls.
class Recorder : public Protocol<Recorder> {
 public:
  static constexpr const char* kClassName = "Recorder";
  int beforeAssignCalls = 0;
  void BeforeAssign() override { ++beforeAssignCalls; }
};

TEST(ObjectProtocol, KindsFollowTheClassChain) {
  const Dog dog;
  EXPECT_TRUE(dog.IsKindOf<Dog>());
  EXPECT_TRUE(dog.IsKindOf<Animal>());
  EXPECT_TRUE(dog.IsKindOf<Object>());
  EXPECT_FALSE(dog.IsKindOf<Stone>());
  EXPECT_FALSE(Animal().IsKindOf<Dog>());
  EXPECT_STREQ(dog.GetClass().name, "Dog");
}

TEST(ObjectProtocol, CreateInstanceAndCloneKeepTheDynamicClass) {
  Dog dog;
  dog.legs = 3;
  dog.SetHeaderValue(7);
  const Animal& asAnimal = dog;

  const auto fresh = asAnimal.CreateInstance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(&fresh->GetClass(), &Dog::Class());
  // A new instance starts from the defaults, with 4 legs and not the 3 of the object it was asked
  // of.
  EXPECT_EQ(static_cast<Dog&>(*fresh).legs, 4);

  const auto clone = asAnimal.Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(&clone->GetClass(), &Dog::Class());
  EXPECT_EQ(static_cast<Dog&>(*clone).legs, 3);
  EXPECT_EQ(clone->headerValue(), 7);
  EXPECT_TRUE(clone->IsEqual(dog));
}

TEST(ObjectProtocol, CopyFromAcceptsOnlyKindsOfTheClass) {
  Animal animal;
  Dog dog;
  dog.legs = 3;
  dog.SetNullObject(true);
  // A Dog is a kind of Animal, so the copy is accepted and answers 1. The null mark travels along
  // with the members.
  EXPECT_EQ(animal.CopyFrom(dog), 1);
  EXPECT_EQ(animal.legs, 3);
  EXPECT_TRUE(animal.IsNullObject());

  Dog other;
  Animal plain;
  plain.legs = 1;
  // The other way round is refused with 0, and the destination keeps its 4 legs although the
  // source has 1.
  EXPECT_EQ(other.CopyFrom(plain), 0);
  EXPECT_EQ(other.legs, 4);
  EXPECT_EQ(other.CopyFrom(Stone()), 0);
}

TEST(ObjectProtocol, BeforeAssignRunsOnCopyFromAndReset) {
  Recorder r;
  r.CopyFrom(Recorder());
  r.Reset();
  EXPECT_EQ(r.beforeAssignCalls, 2);
  // A refused copy must not run the hook, so the count stays at 2.
  r.CopyFrom(Stone());
  EXPECT_EQ(r.beforeAssignCalls, 2);
}

TEST(ObjectProtocol, ResetClearsHeaderAndMembers) {
  Dog dog;
  dog.legs = 9;
  dog.SetHeaderValue(5);
  dog.SetNullObject(true);
  dog.Reset();
  EXPECT_EQ(dog.legs, 4);
  EXPECT_EQ(dog.headerValue(), 0);
  EXPECT_FALSE(dog.IsNullObject());
}

TEST(ObjectProtocol, IsEqualNeedsTheSameClassHeaderAndMembers) {
  Animal a, b;
  EXPECT_TRUE(a.IsEqual(b));
  b.legs = 2;
  EXPECT_FALSE(a.IsEqual(b));
  b.legs = 4;
  b.SetHeaderValue(1);
  EXPECT_FALSE(a.IsEqual(b));
  // Both have 4 legs and an untouched header, so the class alone makes them differ.
  EXPECT_FALSE(Animal().IsEqual(Dog()));
}

TEST(ObjectProtocol, DefaultTextNamesClassAndAddress) {
  Stone stone;
  char address[32];
  // The expected address is in upper-case hexadecimal after "0x", without leading zeros.
  std::snprintf(address, sizeof address, "0x%" PRIXPTR, reinterpret_cast<uintptr_t>(&stone));
  const std::string expected =
      std::string("无法解析的对象数据,其输出类名为: \"Stone\", 地址为: ") + address;
  EXPECT_EQ(Utf16ToUtf8(stone.ToText()), expected);
  stone.SetNullObject(true);
  EXPECT_EQ(Utf16ToUtf8(stone.ToText()), expected + ", 为空对象");
}

TEST(ObjectProtocol, NoStreamFormByDefault) {
  MemoryStream stream;
  Stone().SaveToStream(stream);
  EXPECT_TRUE(stream.contents().empty());
  Stone s;
  s.LoadFromStream(stream);
  // The stream is empty, so any attempt to read from it would have left an error.
  EXPECT_TRUE(stream.ok());
}

}  // namespace
}  // namespace bz
