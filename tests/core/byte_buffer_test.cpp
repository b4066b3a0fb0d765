/*
 * Checks how a byte buffer tells null from empty, grows, reports its capacity, and copies or moves
 * its bytes. The tests build their own buffers and share no state. Long inputs come from a
 * counting pattern, so that a lost, repeated or shifted byte shows up when the contents are
 * compared.
 */
#include "core/byte_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace bz {
namespace {

// The counter is a uint8_t and wraps after 255, so byte i holds i % 256 and the pattern repeats
// every 256 bytes.
std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), uint8_t{0});
  return bytes;
}

TEST(ByteBuffer, NullIsDistinctFromEmptyUntilBytesArrive) {
  ByteBuffer null = ByteBuffer::Null();
  EXPECT_TRUE(null.IsNull());
  EXPECT_TRUE(null.empty());
  EXPECT_FALSE(null == ByteBuffer());
  EXPECT_TRUE(ByteBuffer(null).IsNull());

  // Even an append of zero bytes from a null pointer ends the null state.
  null.Append(nullptr, 0);
  EXPECT_FALSE(null.IsNull());
  EXPECT_EQ(null, ByteBuffer());
}

TEST(ByteBuffer, AppendKeepsEveryByteAcrossGrowth) {
  const auto expected = Counting(100'000);
  ByteBuffer buffer;
  for (size_t at = 0; at < expected.size(); at += 1000)
    buffer.Append(expected.data() + at, 1000);
  ASSERT_EQ(buffer.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.data()));
  EXPECT_GE(buffer.capacity(), buffer.size());
}

TEST(ByteBuffer, AppendingItsOwnBytesSurvivesGrowth) {
  ByteBuffer buffer(std::string_view("abcd"));
  buffer.Reserve(4);
  buffer.Append(buffer.bytes());
  // The source lies in the buffer's own storage, so growth must not lose it before it is copied.
  // Bytes 2 to 4 of "abcdabcd" are "cda", which makes eleven bytes in all.
  buffer.Append(buffer.bytes().subspan(2, 3));
  EXPECT_EQ(buffer.AsStringView(), "abcdabcdcda");
}

TEST(ByteBuffer, ReserveGivesExactlyTheCapacityAskedForInSteps) {
  constexpr size_t kStep = 1 << 20;
  const auto piece = Counting(1024);
  ByteBuffer buffer;
  for (size_t i = 0; i < 3 * 1024 + 1; ++i) {
    // Rounds the need up to whole steps: the first piece gives (0 + 1024 + 1048575) / 1048576 = 1
    // step. A step holds 1024 pieces, so the one piece beyond 3 * 1024 forces the fourth.
    if (buffer.size() + piece.size() > buffer.capacity())
      buffer.Reserve((buffer.size() + piece.size() + kStep - 1) / kStep * kStep);
    buffer.Append(piece);
  }
  EXPECT_EQ(buffer.capacity(), 4 * kStep);
  EXPECT_EQ(buffer.size(), (3 * 1024 + 1) * piece.size());
  // The last piece begins exactly at the third step's end, just after the final growth.
  EXPECT_TRUE(std::equal(piece.begin(), piece.end(), buffer.data() + 3 * kStep));

  buffer.Reserve(kStep);  // never shrinks
  EXPECT_EQ(buffer.capacity(), 4 * kStep);
}

TEST(ByteBuffer, ResizeZeroFillsAndClearKeepsCapacity) {
  ByteBuffer buffer(std::string_view("xy"));
  buffer.Resize(5);
  EXPECT_EQ(buffer.AsStringView(), std::string_view("xy\0\0\0", 5));
  buffer.Resize(1);
  EXPECT_EQ(buffer.AsStringView(), "x");
  const size_t capacity = buffer.capacity();
  buffer.Clear();
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.capacity(), capacity);
}

TEST(ByteBuffer, CopiesAreIndependentAndMovesEmptyTheSource) {
  ByteBuffer original(std::string_view("payload"));
  ByteBuffer copy = original;
  copy.Append("!", 1);
  EXPECT_EQ(original.AsStringView(), "payload");
  EXPECT_EQ(copy.AsStringView(), "payload!");

  copy = original;
  EXPECT_EQ(copy, original);

  ByteBuffer moved = std::move(original);
  EXPECT_EQ(moved.AsStringView(), "payload");
  EXPECT_TRUE(original.empty());
  EXPECT_EQ(original.capacity(), 0u);

  // A moved-from buffer has given up its storage but must still accept a new value.
  original = std::move(moved);
  EXPECT_EQ(original.AsStringView(), "payload");
}

}  // namespace
}  // namespace bz
