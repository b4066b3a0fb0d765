/*
 * Splits a key into bytes, seals them and encodes the result as text, and undoes those steps in
 * reverse order on the way back. The two directions fail differently: protecting answers nullopt,
 * while reading hands back the stored text itself.
 */
#include "app/api_key_at_rest.h"

#include <string>
#include <vector>

#include "core/base64.h"
#include "platform/data_protection.h"

namespace bz {

std::optional<Text> ProtectApiKey(const Text& key) {
  if (key.empty()) return Text();
  std::vector<uint8_t> units;
  units.reserve(2 * key.size());
  // Low byte first, as ApiKeyFromStored joins them: 0x4E2D goes in as 2D 4E.
  for (const char16_t unit : key) {
    units.push_back(static_cast<uint8_t>(unit & 0xFF));
    units.push_back(static_cast<uint8_t>(unit >> 8));
  }
  const std::optional<ByteBuffer> sealed = platform::ProtectForUser(units);
  if (!sealed) return std::nullopt;
  return ToText(EncodeBase64(sealed->bytes()));
}

Text ApiKeyFromStored(const Text& stored) {
  if (stored.empty()) return stored;
  const std::optional<ByteBuffer> sealed = DecodeBase64(Utf16ToUtf8(stored));
  if (!sealed) return stored;
  const std::optional<ByteBuffer> units = platform::UnprotectForUser(sealed->bytes());
  if (!units || units->size() % 2 != 0) return stored;
  Text key(units->size() / 2, u'\0');
  for (size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<char16_t>(units->data()[2 * i] | units->data()[2 * i + 1] << 8);
  return key;
}

}  // namespace bz
