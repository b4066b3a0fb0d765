#pragma once
// Bytes sealed so that only the same user account can open them again.
//
// Sealing is AES-256-GCM under a 256-bit key of the user's own, kept in
// "$XDG_CONFIG_HOME/bz/protection.key" (or "$HOME/.config/bz/protection.key"
// when XDG_CONFIG_HOME is unset or not an absolute path). The key is made on
// first use, in a folder of mode 0700, as a file of mode 0600 that appears
// whole or not at all; when two processes make it at once, both end up with
// the one that was linked into place first.
//
// A sealed block is one version byte, a random 12-byte nonce, the cipher
// text and the 16-byte tag; the version byte is also authenticated.
//
// A key file is used only when it is a regular file of exactly 32 bytes,
// owned by the user and neither readable nor writable by anyone else;
// otherwise it is left as it is, one line on stderr says why (never the
// key), and sealing and opening fail. A FIFO or a device in its place (or a
// link to one) is refused so at once: it is neither waited on nor read. Nor
// does the read of the key ever wait: one that would (as of a file under
// /proc) fails at once, and the key cannot be read. The key never leaves
// this module.

#include <cstdint>
#include <optional>
#include <span>

#include "core/byte_buffer.h"

namespace bz::platform {

// nullopt when the key cannot be read or made.
std::optional<ByteBuffer> ProtectForUser(std::span<const uint8_t> plain);

// nullopt for bytes that are not a block sealed under this user's key.
std::optional<ByteBuffer> UnprotectForUser(std::span<const uint8_t> sealed);

}  // namespace bz::platform
