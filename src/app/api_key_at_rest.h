#pragma once
// The API key as the settings file keeps it: its UTF-16 code units
// (little-endian, no terminator) protected for the current user, written as
// Base64. A key found in plain text is still taken, so that a key typed into
// the file by hand works; it is stored protected at the next save.

#include <optional>

#include "core/text.h"

namespace bz {

// The empty key is the empty text; nullopt when the key cannot be protected.
std::optional<Text> ProtectApiKey(const Text& key);

// The key a stored value stands for: the unprotected key when the value is
// Base64 of bytes protected for this user that hold whole UTF-16 code units,
// otherwise the value itself.
Text ApiKeyFromStored(const Text& stored);

}  // namespace bz
