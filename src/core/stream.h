#pragma once
// Byte streams for the objects' stream form. Texts and byte buffers go as a
// 4-byte length followed by their bytes, numbers in their raw width. Once a
// stream is in error, every later read and write leaves it alone.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "core/byte_buffer.h"
#include "core/text.h"

namespace bz {

class Stream {
 public:
  static constexpr int32_t kShortRead = -3;
  static constexpr int32_t kWriteFailed = -4;

  virtual ~Stream() = default;

  int32_t error() const { return error_; }
  bool ok() const { return error_ == 0; }
  void SetError(int32_t error) { error_ = error; }

  // Reads exactly `size` bytes or sets kShortRead.
  bool Read(void* out, size_t size);
  // Writes all `size` bytes or sets kWriteFailed.
  bool Write(const void* data, size_t size);

 protected:
  // Both answer how many bytes they moved.
  virtual size_t ReadSome(void* out, size_t size) = 0;
  virtual size_t WriteSome(const void* data, size_t size) = 0;

 private:
  int32_t error_ = 0;
};

// A stream over bytes in memory. Writes append; reads start at the front. A
// write limit lets a caller model a device that fills up.
class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(ByteBuffer contents) : contents_(std::move(contents)) {}
  static MemoryStream WithWriteLimit(size_t limit) {
    MemoryStream s;
    s.writeLimit_ = limit;
    return s;
  }

  const ByteBuffer& contents() const { return contents_; }
  size_t readPosition() const { return readPos_; }

 protected:
  size_t ReadSome(void* out, size_t size) override;
  size_t WriteSome(const void* data, size_t size) override;

 private:
  ByteBuffer contents_;
  size_t readPos_ = 0;
  size_t writeLimit_ = std::numeric_limits<size_t>::max();
};

template <class Number>
  requires std::is_arithmetic_v<Number>
void WriteNumber(Stream& stream, Number value) {
  if (stream.ok()) stream.Write(&value, sizeof value);
}

template <class Number>
  requires std::is_arithmetic_v<Number>
void ReadNumber(Stream& stream, Number& value) {
  Number read{};
  if (stream.ok() && stream.Read(&read, sizeof read)) value = read;
}

void WriteText(Stream& stream, const Text& text);
void ReadText(Stream& stream, Text& text);
void WriteBytes(Stream& stream, const ByteBuffer& bytes);
void ReadBytes(Stream& stream, ByteBuffer& bytes);
// A text array goes as its 4-byte count followed by its texts.
void WriteTextArray(Stream& stream, const TextArray& texts);
void ReadTextArray(Stream& stream, TextArray& texts);

}  // namespace bz
