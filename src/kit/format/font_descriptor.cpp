/*
 * Converts a font to and from a byte record: 64 bytes of UTF-16 face name, then size and style as
 * 32-bit numbers, all low byte first.
 */
#include "kit/format/font_descriptor.h"

#include <algorithm>

namespace bz::kit {
namespace {

constexpr size_t kFaceBytes = 64;
constexpr size_t kSizeOffset = 64;
constexpr size_t kStyleOffset = 68;
constexpr size_t kFixedTail = 32;

void Put32At(ByteBuffer& out, size_t at, int32_t value) {
  for (size_t i = 0; i < 4; ++i) out.data()[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

int32_t Get32At(std::span<const uint8_t> bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

ByteBuffer FontDescriptor::ToBytes() const {
  const size_t n = std::min(face.size(), kMaxFaceLength);
  ByteBuffer out;
  // The length grows with the name: 5 units give 72 + 32 + 10 = 114 bytes. Everything past the
  // style stays zero.
  out.Resize(kStyleOffset + 4 + kFixedTail + 2 * n);
  std::fill(out.data(), out.data() + out.size(), uint8_t{0});
  for (size_t i = 0; i < n; ++i) {
    out.data()[2 * i] = static_cast<uint8_t>(face[i]);
    out.data()[2 * i + 1] = static_cast<uint8_t>(face[i] >> 8);
  }
  Put32At(out, kSizeOffset, size);
  Put32At(out, kStyleOffset, style);
  return out;
}

// Needs 72 bytes, enough to hold the style, and ignores what follows. The name ends at a zero unit
// or after 32 units, so a full one needs no terminator.
std::optional<FontDescriptor> FontDescriptor::FromBytes(std::span<const uint8_t> bytes) {
  if (bytes.size() < kStyleOffset + 4) return std::nullopt;
  FontDescriptor font;
  for (size_t i = 0; i < kFaceBytes; i += 2) {
    const auto c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == u'\0') break;
    font.face.push_back(c);
  }
  font.size = Get32At(bytes, kSizeOffset);
  font.style = Get32At(bytes, kStyleOffset);
  return font;
}

}  // namespace bz::kit
