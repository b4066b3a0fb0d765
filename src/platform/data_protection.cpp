/*
 * Seals bytes with AES-256-GCM under a key file in the user's configuration folder, and opens them
 * again. A sealed buffer holds a version byte, a 12-byte nonce, the cipher text and a 16-byte tag,
 * in that order. Both directions get the key through LoadKey, but only sealing may create it: a
 * fresh key could not open data sealed earlier. A failure at any step gives nullopt.
 */
#include "platform/data_protection.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_descriptor.h"
#include "platform/regular_file.h"
#include "platform/user_config_folder.h"

namespace bz::platform {
namespace {

constexpr uint8_t kVersion = 1;
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// 1 + 12 + 16 = 29 bytes, so 100 plain bytes seal into 129 and an empty input into 29.
constexpr size_t kOverhead = 1 + kNonceSize + kTagSize;
constexpr std::string_view kKeyFileName = "protection.key";

// The key's bytes, wiped when it goes.
class ProtectionKey {
 public:
  ProtectionKey() = default;
  ~ProtectionKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
  // Copying is off so that no second copy of the key has to be tracked and wiped.
  ProtectionKey(const ProtectionKey&) = delete;
  ProtectionKey& operator=(const ProtectionKey&) = delete;

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }

 private:
  std::array<uint8_t, kKeySize> bytes_{};
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext NewCipherContext() { return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

void Complain(const std::string& path, std::string_view why) {
  const std::string line = "protection key " + path + ": " + std::string(why) + "\n";
  std::fputs(line.c_str(), stderr);
}

// --- Where the key lives ---------------------------------------------------

std::string KeyFolder() {
  const std::string config = UserConfigFolder();
  return config.empty() ? config : config + "/bz";
}

std::string KeyPath(const std::string& folder) { return folder + "/" + std::string(kKeyFileName); }

// read may deliver less than asked, so the loop goes on until size is used up. An interrupted call
// is repeated; a file that ends early is a failure.
bool ReadExactly(int fd, uint8_t* into, size_t size) {
  while (size > 0) {
    const ssize_t count = read(fd, into, size);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    into += count;
    size -= static_cast<size_t>(count);
  }
  return true;
}

// Partial writes are continued: if 20 of 32 bytes go out, the next call starts at byte 20 with 12
// left.
bool WriteExactly(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t count = write(fd, bytes, size);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes += count;
    size -= static_cast<size_t>(count);
  }
  return true;
}

// --- Reading and making the key --------------------------------------------

enum class KeyState { kRead, kMissing, kUnusable };

// A missing key is kept apart from an unusable one because only a missing key may be made anew. A
// file that fails a check is reported and left as it is, so data sealed with it is not orphaned by
// a replacement.
KeyState ReadKey(const std::string& path, ProtectionKey& key) {
  using Outcome = OpenedForReading::Outcome;
  const OpenedForReading opened = OpenRegularFileForReading(path);
  const struct stat& status = opened.status;
  const char* refusal = nullptr;
  switch (opened.outcome) {
    case Outcome::kMissing:
      return KeyState::kMissing;
    case Outcome::kFailed:
      refusal = std::strerror(opened.error);
      break;
    case Outcome::kNotRegular:
      refusal = "not a regular file; not used";
      break;
    case Outcome::kOpened:
      // The mask 077 covers the group and other bits: mode 0600 leaves 0 and passes, 0640 leaves
      // 040 and is refused.
      if (status.st_uid != geteuid())
        refusal = "owned by another user; not used";
      else if ((status.st_mode & 077) != 0)
        refusal = "open to other users (it must have mode 0600); not used";
      else if (status.st_size != static_cast<off_t>(kKeySize))
        refusal = "not 32 bytes long; not used";
      else if (!ReadExactly(opened.file.get(), key.data(), kKeySize))
        refusal = "cannot be read";
      break;
  }
  if (refusal == nullptr) return KeyState::kRead;
  Complain(path, refusal);
  return KeyState::kUnusable;
}

// Syncing the folder puts the key's new name on disk, not just its contents. It is best effort: a
// failure here does not reject the key.
void SyncFolder(const std::string& folder) {
  const FileDescriptor handle(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.get() >= 0) fsync(handle.get());
}

// The new key is written whole under a temporary name and then linked into
// place, which fails when another process got there first: then its key is
// the one.
KeyState MakeKey(const std::string& folder, const std::string& path, ProtectionKey& key) {
  if (RAND_bytes(key.data(), static_cast<int>(kKeySize)) != 1) return KeyState::kUnusable;
  std::string temporary = path + ".XXXXXX";
  // mkostemp fills in the X characters and creates the file with mode 0600, which ReadKey demands.
  // The link below names the same file, so the mode carries over.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    Complain(path, std::strerror(errno));
    return KeyState::kUnusable;
  }
  // The contents are synced before the link, so the final name does not appear ahead of the bytes
  // it stands for.
  const bool written = WriteExactly(fd, key.data(), kKeySize) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  const bool linked = written && closed && link(temporary.c_str(), path.c_str()) == 0;
  // Saved at once, because unlink may overwrite errno.
  const int linkError = errno;
  unlink(temporary.c_str());
  if (linked) {
    SyncFolder(folder);
    return KeyState::kRead;
  }
  // Reading replaces the random bytes in key with those of the process that won. Keeping our own
  // would seal data under a key stored nowhere.
  if (written && closed && linkError == EEXIST) return ReadKey(path, key);
  Complain(path, std::strerror(linkError));
  return KeyState::kUnusable;
}

bool LoadKey(ProtectionKey& key, bool makeWhenMissing) {
  const std::string folder = KeyFolder();
  if (folder.empty()) return false;
  const std::string path = KeyPath(folder);
  const KeyState state = ReadKey(path, key);
  if (state != KeyState::kMissing || !makeWhenMissing) return state == KeyState::kRead;
  return MakePrivateFolders(folder) && MakeKey(folder, path, key) == KeyState::kRead;
}

}  // namespace

std::optional<ByteBuffer> ProtectForUser(std::span<const uint8_t> plain) {
  // The 29 bytes are subtracted from the limit rather than added to the size, so the check cannot
  // wrap. The limit itself comes from OpenSSL's int lengths.
  if (plain.size() > static_cast<size_t>(INT_MAX) - kOverhead) return std::nullopt;
  ProtectionKey key;
  if (!LoadKey(key, true)) return std::nullopt;

  ByteBuffer sealed;
  sealed.Resize(kOverhead + plain.size());
  uint8_t* const version = sealed.data();
  uint8_t* const nonce = version + 1;
  uint8_t* const cipherText = nonce + kNonceSize;
  uint8_t* const tag = cipherText + plain.size();
  *version = kVersion;
  // GCM must not use a nonce twice under one key, so each call draws a new one; equal inputs
  // therefore seal to different bytes.
  if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) return std::nullopt;

  const CipherContext context = NewCipherContext();
  int length = 0;
  // The null output pointer in the update call feeds the version byte in as associated data: it
  // stays readable, but the tag covers it.
  if (!context || EVP_EncryptInit_ex2(context.get(), EVP_aes_256_gcm(), key.data(), nonce, nullptr) != 1 ||
      EVP_EncryptUpdate(context.get(), nullptr, &length, version, 1) != 1)
    return std::nullopt;
  if (!plain.empty() &&
      EVP_EncryptUpdate(context.get(), cipherText, &length, plain.data(), static_cast<int>(plain.size())) != 1)
    return std::nullopt;
  // The tag can be fetched only after the final step, so the order of these two calls is fixed.
  if (EVP_EncryptFinal_ex(context.get(), tag, &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(kTagSize), tag) != 1)
    return std::nullopt;
  return sealed;
}

std::optional<ByteBuffer> UnprotectForUser(std::span<const uint8_t> sealed) {
  // The lower bound comes first: it keeps sealed[0] off an empty input and the subtraction of
  // kOverhead below from wrapping. Exactly 29 bytes is valid and opens to an empty buffer.
  if (sealed.size() < kOverhead || sealed.size() > static_cast<size_t>(INT_MAX) || sealed[0] != kVersion)
    return std::nullopt;
  ProtectionKey key;
  if (!LoadKey(key, false)) return std::nullopt;

  const uint8_t* const version = sealed.data();
  const uint8_t* const nonce = version + 1;
  const uint8_t* const cipherText = nonce + kNonceSize;
  const size_t cipherSize = sealed.size() - kOverhead;
  std::array<uint8_t, kTagSize> tag{};
  // The tag is copied out because the control call takes a non-const pointer.
  std::memcpy(tag.data(), cipherText + cipherSize, kTagSize);

  ByteBuffer plain;
  plain.Resize(cipherSize);
  std::array<uint8_t, kTagSize> nothingMore{};  // GCM's final step gives no bytes
  const CipherContext context = NewCipherContext();
  int length = 0;
  if (!context || EVP_DecryptInit_ex2(context.get(), EVP_aes_256_gcm(), key.data(), nonce, nullptr) != 1 ||
      EVP_DecryptUpdate(context.get(), nullptr, &length, version, 1) != 1)
    return std::nullopt;
  if (cipherSize > 0 &&
      EVP_DecryptUpdate(context.get(), plain.data(), &length, cipherText, static_cast<int>(cipherSize)) != 1)
    return std::nullopt;
  // The final step compares the tag, so a wrong key or a changed byte shows up only here. Until it
  // succeeds, the contents of plain are unverified and must not be handed out.
  if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(kTagSize), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(context.get(), nothingMore.data(), &length) != 1)
    return std::nullopt;
  return plain;
}

}  // namespace bz::platform
