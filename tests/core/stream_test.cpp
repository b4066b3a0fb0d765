/*
 * Checks the binary form in which texts, byte buffers and numbers go through a stream, and how
 * errors stick. The round-trip tests write to one memory stream and read its contents back from a
 * second, in the same order, because the data carries no type marks. The error tests cut the input
 * short or limit the output, then look at the error code and at what was left untouched.
 */
#include "core/stream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace bz {
namespace {

ByteBuffer Bytes(std::initializer_list<uint8_t> bytes) {
  return ByteBuffer(std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

TEST(Stream, TextsAndBytesGoAsLengthThenBytes) {
  MemoryStream out;
  WriteText(out, u"ab");
  WriteBytes(out, Bytes({7, 8, 9}));
  WriteNumber(out, int32_t{-2});
  WriteNumber(out, int64_t{5});
  ASSERT_TRUE(out.ok());
  // The text's length counts bytes, not characters: two UTF-16 units make 4. Lengths and numbers
  // are little-endian, so -2 becomes FE FF FF FF, and numbers have no length before them.
  const ByteBuffer expected = Bytes({4, 0, 0, 0, 'a', 0, 'b', 0,  //
                                     3, 0, 0, 0, 7, 8, 9,         //
                                     0xFE, 0xFF, 0xFF, 0xFF,      //
                                     5, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(out.contents(), expected);

  MemoryStream in(out.contents());
  Text text;
  ByteBuffer bytes;
  int32_t small = 0;
  int64_t large = 0;
  ReadText(in, text);
  ReadBytes(in, bytes);
  ReadNumber(in, small);
  ReadNumber(in, large);
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(text, u"ab");
  EXPECT_EQ(bytes, Bytes({7, 8, 9}));
  EXPECT_EQ(small, -2);
  EXPECT_EQ(large, 5);
}

TEST(Stream, TextArrayRoundTrips) {
  const TextArray texts{u"", u"壁纸", u"Set-Cookie: a=b"};
  MemoryStream out;
  WriteTextArray(out, texts);
  MemoryStream in(out.contents());
  // The old entry must be gone afterwards: reading replaces the array and does not add to it.
  TextArray read{u"stale"};
  ReadTextArray(in, read);
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(read, texts);
}

struct ShortReadCase {
  const char* name;
  ByteBuffer input;
};

class ShortRead : public testing::TestWithParam<ShortReadCase> {};

// Every truncation sets -3 and leaves the destination as it was.
TEST_P(ShortRead, SetsMinusThreeAndKeepsTheDestination) {
  MemoryStream in(GetParam().input);
  Text text = u"kept";
  ReadText(in, text);
  EXPECT_EQ(in.error(), Stream::kShortRead);
  EXPECT_EQ(text, u"kept");
}

// HalfALength ends inside the four-byte length, and LengthWithoutBytes promises 4 bytes but brings
// 1. OddTextLength brings all it promises, yet one byte is no whole UTF-16 unit. The names become
// parts of test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ShortRead,
                         testing::Values(ShortReadCase{"Nothing", Bytes({})},
                                         ShortReadCase{"HalfALength", Bytes({4, 0})},
                                         ShortReadCase{"LengthWithoutBytes", Bytes({4, 0, 0, 0, 'a'})},
                                         ShortReadCase{"OddTextLength", Bytes({1, 0, 0, 0, 'a'})},
                                         // A corrupt 4 GiB length must end in a short read, not an allocation.
                                         ShortReadCase{"HugeLength", Bytes({0xFE, 0xFF, 0xFF, 0xFF, 1, 2})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Stream, FailedWriteSetsMinusFour) {
  // The text needs 4 + 6 = 10 bytes, so the length still fits into the limit of 6 but the
  // characters do not.
  auto out = MemoryStream::WithWriteLimit(6);
  WriteText(out, u"abc");
  EXPECT_EQ(out.error(), Stream::kWriteFailed);
}

TEST(Stream, StreamInErrorIsLeftAlone) {
  auto out = MemoryStream::WithWriteLimit(2);
  WriteNumber(out, int32_t{1});
  ASSERT_EQ(out.error(), Stream::kWriteFailed);
  // Taken after the failure, as the test leaves open how much of the failed number was written;
  // what counts is that later writes add nothing.
  const size_t written = out.contents().size();
  WriteText(out, u"x");
  WriteNumber(out, int8_t{1});
  EXPECT_EQ(out.error(), Stream::kWriteFailed);
  EXPECT_EQ(out.contents().size(), written);

  // The input holds a complete number, so only the error set beforehand can keep the value at 9
  // and the position at 0.
  MemoryStream in(Bytes({1, 0, 0, 0}));
  in.SetError(Stream::kWriteFailed);
  int32_t value = 9;
  ReadNumber(in, value);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(in.error(), Stream::kWriteFailed);
  EXPECT_EQ(in.readPosition(), 0u);
}

TEST(ByteBuffer, NullIsDistinctFromEmpty) {
  const ByteBuffer empty;
  const ByteBuffer null = ByteBuffer::Null();
  EXPECT_TRUE(empty.empty());
  EXPECT_TRUE(null.empty());
  EXPECT_FALSE(empty.IsNull());
  EXPECT_TRUE(null.IsNull());
  EXPECT_NE(empty, null);

  ByteBuffer filled = ByteBuffer::Null();
  filled.Append("x", 1);
  EXPECT_FALSE(filled.IsNull());
}

}  // namespace
}  // namespace bz
