/*
 * Turns bytes into Base64 text and back, six bits to a letter. The encoder cuts each three bytes
 * into four letters; the decoder collects letters in a bit store and takes a byte out once eight
 * bits are there. Both directions rest on the one alphabet, from which the reverse table is built.
 */
#include "core/base64.h"

#include <array>

namespace bz {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kFill = '=';
constexpr int8_t kNotALetter = -1;

constexpr std::array<int8_t, 256> MakeLetterValues() {
  std::array<int8_t, 256> values{};
  values.fill(kNotALetter);
  for (size_t i = 0; i < kAlphabet.size(); ++i)
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return values;
}

constexpr std::array<int8_t, 256> kLetterValues = MakeLetterValues();

}  // namespace

std::string EncodeBase64(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const uint32_t group = uint32_t{bytes[at]} << 16 | uint32_t{bytes[at + 1]} << 8 | bytes[at + 2];
    for (const int shift : {18, 12, 6, 0}) text += kAlphabet[group >> shift & 0x3F];
  }
  const size_t rest = bytes.size() - at;
  if (rest == 0) return text;
  // One byte left gives two letters and two fills, two bytes give three and one: 0x4D alone
  // becomes "TQ==".
  const uint32_t group = uint32_t{bytes[at]} << 16 | (rest == 2 ? uint32_t{bytes[at + 1]} << 8 : 0);
  text += kAlphabet[group >> 18 & 0x3F];
  text += kAlphabet[group >> 12 & 0x3F];
  text += rest == 2 ? kAlphabet[group >> 6 & 0x3F] : kFill;
  text += kFill;
  return text;
}

std::optional<ByteBuffer> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // Counts at most two fills; a third "=" stays among the letters and fails the table lookup.
  size_t fill = 0;
  while (fill < 2 && fill < text.size() && text[text.size() - 1 - fill] == kFill) ++fill;
  const std::string_view letters = text.substr(0, text.size() - fill);

  ByteBuffer bytes;
  bytes.Reserve(letters.size() / 4 * 3 + 2);
  uint32_t group = 0;
  int bits = 0;
  for (const char letter : letters) {
    const int8_t value = kLetterValues[static_cast<unsigned char>(letter)];
    if (value == kNotALetter) return std::nullopt;
    group = group << 6 | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      const uint8_t byte = static_cast<uint8_t>(group >> bits);
      bytes.Append(&byte, 1);
      // Keeps only the bits not yet given out: two letters make 12, so one byte leaves and 4 bits
      // stay.
      group &= (1u << bits) - 1;
    }
  }
  // What the last letter holds beyond the last whole byte must be zero, or
  // two different texts would decode to the same bytes.
  if (group != 0) return std::nullopt;
  return bytes;
}

}  // namespace bz
