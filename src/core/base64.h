#pragma once
// Base64 with the standard alphabet and "=" fill (RFC 4648, section 4).
//
// Decoding is strict, so that a text which merely happens to be made of
// letters and digits is told apart from real Base64 as often as possible:
// only the 64 letters and the fill, a length that is a multiple of four,
// fill only at the very end (one or two), and the unused bits of the last
// letter zero. Anything else is not Base64.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/byte_buffer.h"

namespace bz {

std::string EncodeBase64(std::span<const uint8_t> bytes);

// nullopt for any text that is not canonical Base64; the empty text is
// the empty block.
std::optional<ByteBuffer> DecodeBase64(std::string_view text);

}  // namespace bz
