/*
 * Checks the byte forms of layout records, of lists and of font descriptors, both by round trip
 * and byte by byte. The layout tests write a record tree, then read it back whole, cut short,
 * lengthened or with one field overwritten; the reader must refuse everything but the exact form.
 * The fixed offsets in the tests follow from the sizes of the fields before them, so a change to
 * the format or to a sample text moves them. The font tests pin the field positions, the cut of
 * long face names and the smallest readable size.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kit/format/font_descriptor.h"
#include "kit/format/layout_record.h"

namespace bz::kit {
namespace {

// Copies the four bytes instead of casting the pointer, so the offset needs no alignment. The
// value is read in the machine's own byte order.
int32_t At32(const ByteBuffer& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Holds text, numbers, booleans and bytes, with a negative number and empty text and bytes among
// them. The leaf appears both under the child and directly under the root, so two depths are
// covered.
LayoutRecord RichRecord() {
  LayoutRecord leaf;
  leaf.properties = {Text(u"叶"), int32_t{-7}};
  LayoutRecord child;
  child.properties = {true, ByteBuffer(std::string_view("\x01\x02\x03", 3))};
  child.children = {leaf};
  LayoutRecord root;
  root.properties = {Text(u"Exui主窗口"), int32_t{0}, int32_t{100}, Text(), false, ByteBuffer()};
  root.children = {child, leaf};
  return root;
}

TEST(LayoutRecord, RoundTripsEveryPropertyTypeAndNesting) {
  const LayoutRecord record = RichRecord();
  const auto read = ReadLayoutRecord(WriteLayoutRecord(record).bytes());
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, record);
}

TEST(LayoutRecord, WritesTheDocumentedForm) {
  LayoutRecord child;
  child.properties = {int32_t{42}};
  LayoutRecord root;
  root.properties = {Text(u"A")};
  root.children = {child};
  const ByteBuffer b = WriteLayoutRecord(root);
  // Record header: magic, 12, one property, one child.
  EXPECT_EQ(At32(b, 0), 999999999);
  EXPECT_EQ(At32(b, 4), 12);
  EXPECT_EQ(At32(b, 8), 1);
  EXPECT_EQ(At32(b, 12), 1);
  // Text property: type 10, 12 zero bytes, byte length with the zero, "A\0".
  EXPECT_EQ(At32(b, 16), 10);
  // Or-ing the three values gives zero only if all twelve bytes are zero.
  EXPECT_EQ(At32(b, 20) | At32(b, 24) | At32(b, 28), 0);
  // "A" and its terminating zero are two UTF-16 units, hence 4 bytes.
  EXPECT_EQ(At32(b, 32), 4);
  EXPECT_EQ(b.data()[36], 'A');
  EXPECT_EQ(b.data()[37] | b.data()[38] | b.data()[39], 0);
  // Child entry: 12, its property count, its child count, 0, its length.
  EXPECT_EQ(At32(b, 40), 12);
  EXPECT_EQ(At32(b, 44), 1);
  EXPECT_EQ(At32(b, 48), 0);
  EXPECT_EQ(At32(b, 52), 0);
  // The child takes 16 bytes of header plus 20 for its number property: 4 of type, 12 zero bytes
  // and 4 of value. Starting at 60 it ends at 96, the size of the whole record.
  EXPECT_EQ(At32(b, 56), 16 + 20);
  // The child: header, then a number property (type 3) holding 42.
  EXPECT_EQ(At32(b, 60), 999999999);
  EXPECT_EQ(At32(b, 76), 3);
  EXPECT_EQ(At32(b, 92), 42);
  EXPECT_EQ(b.size(), 96u);
}

TEST(LayoutRecord, RefusesEveryTruncation) {
  const ByteBuffer whole = WriteLayoutRecord(RichRecord());
  // Starts at size 0, so empty input is refused as well.
  for (size_t size = 0; size < whole.size(); ++size)
    EXPECT_FALSE(ReadLayoutRecord(whole.bytes().first(size))) << size << " bytes";
  // A single byte too many also has to be refused: the record must fill its input exactly.
  ByteBuffer longer = whole;
  longer.Append("\0", 1);
  EXPECT_FALSE(ReadLayoutRecord(longer.bytes()));
}

TEST(LayoutRecord, RefusesDamagedRecords) {
  struct Damage {
    const char* what;
    size_t at;
    int32_t value;
  };
  // "AB" with its zero takes 6 bytes from offset 36, so the child entry starts at 42. Its property
  // count is then at 46 and its length at 58, the offsets used in the table below.
  LayoutRecord small;
  small.properties = {Text(u"AB")};
  small.children = {LayoutRecord{{int32_t{1}}, {}}};
  const ByteBuffer good = WriteLayoutRecord(small);
  const Damage damages[] = {
      {"magic", 0, 12345},
      {"version", 4, 13},
      {"property count past the end", 8, 0x7fffffff},
      {"negative property count", 8, -1},
      {"child count past the end", 12, 1000},
      {"unknown property type", 16, 4},
      {"odd text length", 32, 5},
      {"text length past the end", 32, 1000},
      {"child entry version", 42, 11},
      {"child entry property count", 46, 2},
      {"child length", 58, 19},
  };
  // The undamaged record must be readable, or the refusals below would prove nothing.
  ASSERT_TRUE(ReadLayoutRecord(good.bytes()));
  for (const Damage& damage : damages) {
    // A new copy each time, so that exactly one field is wrong.
    ByteBuffer bad = good;
    std::memcpy(bad.data() + damage.at, &damage.value, 4);
    EXPECT_FALSE(ReadLayoutRecord(bad.bytes())) << damage.what;
  }
}

TEST(LayoutRecord, RefusesNestingBeyondItsLimit) {
  LayoutRecord record;
  // Forty wrappings around the first record make 41 levels. The writer accepts them; it is the
  // reader that refuses.
  for (int depth = 0; depth < 40; ++depth) {
    LayoutRecord parent;
    parent.children = {std::move(record)};
    record = std::move(parent);
  }
  EXPECT_FALSE(ReadLayoutRecord(WriteLayoutRecord(record).bytes()));
}

TEST(LayoutRecord, ListsOfBytesAndTextsRoundTrip) {
  // The empty entry in the middle must keep its place, or the third picture would move to index 1.
  const std::vector<ByteBuffer> pictures = {ByteBuffer(std::string_view("png1")), ByteBuffer(),
                                            ByteBuffer(std::string_view("png3"))};
  EXPECT_EQ(ReadBytesList(WriteBytesList(pictures).bytes()), pictures);
  const std::vector<Text> titles = {u"壁纸", u"设置"};
  EXPECT_EQ(ReadTextList(WriteTextList(titles).bytes()), titles);
  EXPECT_TRUE(ReadTextList(ByteBuffer(std::string_view("junk")).bytes()).empty());
}

// The face sits in the first 64 bytes, two bytes per character with the low byte first. The size
// follows at 64 and the bold flag at 68. Four characters give 104 + 4 * 2 = 112 bytes in all.
TEST(FontDescriptor, HasTheDocumentedLayout) {
  const ByteBuffer b = FontDescriptor{u"微软雅黑", 12, FontDescriptor::kRegular}.ToBytes();
  ASSERT_EQ(b.size(), 112u);
  const char16_t face[] = u"微软雅黑";
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(b.data()[2 * i], face[i] & 0xff);
    EXPECT_EQ(b.data()[2 * i + 1], face[i] >> 8);
  }
  for (size_t i = 8; i < 64; ++i) EXPECT_EQ(b.data()[i], 0) << i;
  EXPECT_EQ(At32(b, 64), 12);
  EXPECT_EQ(At32(b, 68), 0);
  for (size_t i = 72; i < b.size(); ++i) EXPECT_EQ(b.data()[i], 0) << i;
  EXPECT_EQ(At32(FontDescriptor{u"宋体", 20, FontDescriptor::kBold}.ToBytes(), 68), 1);
}

TEST(FontDescriptor, RoundTripsAndCutsLongFaces) {
  const FontDescriptor font{u"微软雅黑", 20, FontDescriptor::kBold};
  EXPECT_EQ(FontDescriptor::FromBytes(font.ToBytes().bytes()), font);
  // Forty characters are more than the 32 that fit into the 64 bytes of the face field. Reading
  // must then stop at the field's end, since no zero is left in it.
  const FontDescriptor longFace{Text(40, u'x'), 9, 0};
  const ByteBuffer b = longFace.ToBytes();
  EXPECT_EQ(b.size(), 104u + 64u);
  EXPECT_EQ(FontDescriptor::FromBytes(b.bytes())->face, Text(32, u'x'));
}

TEST(FontDescriptor, RefusesTooFewBytes) {
  const ByteBuffer b = FontDescriptor{u"A", 1, 0}.ToBytes();
  // Reading needs 72 bytes: 64 for the face, 4 for the size and 4 for the weight. What the writer
  // puts after them isn't required.
  EXPECT_FALSE(FontDescriptor::FromBytes(b.bytes().first(71)));
  EXPECT_TRUE(FontDescriptor::FromBytes(b.bytes().first(72)));
}

}  // namespace
}  // namespace bz::kit
