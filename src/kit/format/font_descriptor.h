#pragma once
// The kit's font record: face name, size and style in a block of bytes that
// travels as a byte blob (layout properties, caption fonts, item texts).
//
//   offset 0:  64 bytes  face name, UTF-16 code units without a terminator,
//                        zero-padded (at most 32 characters)
//   offset 64: 4 bytes   size, signed 32-bit (pixels)
//   offset 68: 4 bytes   style, signed 32-bit: 0 regular, 1 bold
//   offset 72: 32 + 2n   zero bytes, n being the face name's length
// Little-endian; 104 + 2n bytes in all.

#include <cstdint>
#include <optional>
#include <span>

#include "core/byte_buffer.h"
#include "core/text.h"

namespace bz::kit {

struct FontDescriptor {
  static constexpr int32_t kRegular = 0;
  static constexpr int32_t kBold = 1;
  static constexpr size_t kMaxFaceLength = 32;

  Text face;
  int32_t size = 0;
  int32_t style = kRegular;

  // A face longer than 32 characters is cut to 32.
  ByteBuffer ToBytes() const;
  // Nothing for fewer than 72 bytes; the face ends at its first zero unit.
  static std::optional<FontDescriptor> FromBytes(std::span<const uint8_t> bytes);

  friend bool operator==(const FontDescriptor&, const FontDescriptor&) = default;
};

}  // namespace bz::kit
