/*
 * Moves numbers, texts and byte blocks through a stream. Read and Write turn a partial ReadSome or
 * WriteSome into the stream's error, which stops the calls that follow. The value readers gather
 * into a local and assign it to the caller's object only when complete, so a failed read leaves
 * the old value.
 */
#include "core/stream.h"

#include <algorithm>
#include <cstring>

namespace bz {
namespace {

// A length read from a stream is not trusted with one allocation: bytes are
// taken in pieces, so a corrupt length ends in a short read, not in a
// multi-gigabyte buffer.
constexpr size_t kReadPiece = 64 * 1024;

bool ReadLength(Stream& stream, uint32_t& length) {
  // Zero is also a valid length, so callers must go by the result.
  length = 0;
  ReadNumber(stream, length);
  return stream.ok();
}

bool ReadPieces(Stream& stream, uint32_t length, std::vector<uint8_t>& out) {
  out.clear();
  while (out.size() < length) {
    const size_t piece = std::min<size_t>(kReadPiece, length - out.size());
    const size_t at = out.size();
    out.resize(at + piece);
    if (!stream.Read(out.data() + at, piece)) return false;
  }
  return true;
}

void WriteLengthAndBytes(Stream& stream, const void* data, size_t size) {
  if (!stream.ok()) return;
  // The length field has 32 bits; a larger size is refused before anything is written.
  if (size > std::numeric_limits<uint32_t>::max()) {
    stream.SetError(Stream::kWriteFailed);
    return;
  }
  WriteNumber(stream, static_cast<uint32_t>(size));
  if (stream.ok() && size > 0) stream.Write(data, size);
}

}  // namespace

bool Stream::Read(void* out, size_t size) {
  if (!ok()) return false;
  if (ReadSome(out, size) == size) return true;
  error_ = kShortRead;
  return false;
}

bool Stream::Write(const void* data, size_t size) {
  if (!ok()) return false;
  if (WriteSome(data, size) == size) return true;
  error_ = kWriteFailed;
  return false;
}

size_t MemoryStream::ReadSome(void* out, size_t size) {
  // A short read still hands over what is left and moves the position: with 2 bytes left and 4
  // asked, it answers 2.
  const size_t n = std::min(size, contents_.size() - readPos_);
  if (n > 0) std::memcpy(out, contents_.data() + readPos_, n);
  readPos_ += n;
  return n;
}

size_t MemoryStream::WriteSome(const void* data, size_t size) {
  // With a limit of 10 and 8 bytes held, a write of 4 appends 2; those stay although Write reports
  // failure.
  const size_t room = writeLimit_ - std::min(writeLimit_, contents_.size());
  const size_t n = std::min(size, room);
  contents_.Append(data, n);
  return n;
}

void WriteText(Stream& stream, const Text& text) {
  WriteLengthAndBytes(stream, text.data(), text.size() * sizeof(char16_t));
}

void ReadText(Stream& stream, Text& text) {
  uint32_t length = 0;
  std::vector<uint8_t> bytes;
  if (!ReadLength(stream, length)) return;
  // The length counts bytes, two to a character, so an odd one cannot be a text.
  if (length % sizeof(char16_t) != 0) {
    stream.SetError(Stream::kShortRead);
    return;
  }
  if (!ReadPieces(stream, length, bytes)) return;
  Text read(length / sizeof(char16_t), u'\0');
  if (length > 0) std::memcpy(read.data(), bytes.data(), length);
  text = std::move(read);
}

void WriteBytes(Stream& stream, const ByteBuffer& bytes) {
  WriteLengthAndBytes(stream, bytes.data(), bytes.size());
}

void ReadBytes(Stream& stream, ByteBuffer& bytes) {
  uint32_t length = 0;
  std::vector<uint8_t> read;
  if (!ReadLength(stream, length) || !ReadPieces(stream, length, read)) return;
  // The null flag is not in the stream: a null buffer comes back empty but not null.
  bytes = ByteBuffer(read);
}

void WriteTextArray(Stream& stream, const TextArray& texts) {
  if (!stream.ok()) return;
  WriteNumber(stream, static_cast<uint32_t>(texts.size()));
  for (const Text& text : texts) WriteText(stream, text);
}

void ReadTextArray(Stream& stream, TextArray& texts) {
  uint32_t count = 0;
  if (!ReadLength(stream, count)) return;
  TextArray read;
  // The count sizes no allocation; the array grows text by text and the loop ends at the first
  // failure.
  for (uint32_t i = 0; i < count && stream.ok(); ++i) {
    Text text;
    ReadText(stream, text);
    read.push_back(std::move(text));
  }
  if (stream.ok()) texts = std::move(read);
}

}  // namespace bz
