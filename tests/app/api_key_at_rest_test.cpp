/*
 * Checks how an API key is turned into its stored form and read back. ProtectApiKey and
 * ApiKeyFromStored are run as a pair and compared with the data protection below them. The fixture
 * points XDG_CONFIG_HOME at a temporary folder; a test that needs another user or a failure points
 * the variable elsewhere for a while.
 */
#include "app/api_key_at_rest.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base64.h"
#include "platform/data_protection.h"
#include "support/environment_variable.h"
#include "support/temporary_files.h"

namespace bz {
namespace {

class ApiKeyAtRestTest : public ::testing::Test {
 protected:
  test::TemporaryFolder config_;
  // Declared after config_ because its value is that folder's path; destruction runs the other way
  // round.
  test::ScopedEnvironmentVariable configHome_{"XDG_CONFIG_HOME", config_.path().string()};
};

TEST_F(ApiKeyAtRestTest, StoresTheKeyProtectedAsBase64) {
  for (const Text& key : {Text(u"0123456789abcdefABCDEF0123456789"), Text(u"密钥"), Text(u"key\U0001F600 x")}) {
    const std::optional<Text> stored = ProtectApiKey(key);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->find(key), Text::npos) << "never in plain text";
    const std::optional<ByteBuffer> sealed = DecodeBase64(Utf16ToUtf8(*stored));
    ASSERT_TRUE(sealed.has_value());
    const std::optional<ByteBuffer> units = platform::UnprotectForUser(sealed->bytes());
    ASSERT_TRUE(units.has_value());
    // Rebuilds the expected bytes low byte first: u"密" (U+5BC6) gives C6 5B.
    std::string littleEndian;
    for (const char16_t unit : key) littleEndian += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    EXPECT_EQ(units->AsStringView(), littleEndian) << "the key's code units, without a terminator";
    EXPECT_EQ(ApiKeyFromStored(*stored), key);
  }
}

TEST_F(ApiKeyAtRestTest, TheEmptyKeyIsTheEmptyValue) {
  EXPECT_EQ(ProtectApiKey(u""), Text());
  EXPECT_EQ(ApiKeyFromStored(u""), u"");
}

TEST_F(ApiKeyAtRestTest, TakesAnythingElseAsTheKeyInPlainText) {
  // Three bytes cannot be whole 16-bit units, so unprotecting succeeds but yields no key.
  const std::optional<ByteBuffer> odd = platform::ProtectForUser(std::span<const uint8_t>({'a', 0, 'b'}));
  ASSERT_TRUE(odd.has_value());
  Text sealedElsewhere;
  {
    const test::TemporaryFolder otherConfig;
    const test::ScopedEnvironmentVariable otherUser("XDG_CONFIG_HOME", otherConfig.path().string());
    // Sealed under the other folder; the checks run after the block, with the fixture's folder in
    // force again.
    sealedElsewhere = ProtectApiKey(u"k").value_or(u"");
  }
  ASSERT_FALSE(sealedElsewhere.empty());
  const Text values[] = {
      u"0123456789abcdef0123456789abcdef",  // decodes as Base64, but was never protected
      u"Zm9vYg==",
      u"sk-live_123",
      u"密钥",
      ToText(EncodeBase64(odd->bytes())),  // protected, but not whole code units
      sealedElsewhere,                     // protected for someone else
  };
  for (const Text& value : values) EXPECT_EQ(ApiKeyFromStored(value), value) << Utf16ToUtf8(value);
}

TEST_F(ApiKeyAtRestTest, NothingWhenTheKeyCannotBeProtected) {
  // A file where a folder is expected makes protection fail. The empty key still succeeds, as it
  // needs none.
  const test::TemporaryFile notAFolder("");
  const test::ScopedEnvironmentVariable brokenConfig("XDG_CONFIG_HOME", notAFolder.path().string());
  EXPECT_FALSE(ProtectApiKey(u"k").has_value());
  EXPECT_EQ(ProtectApiKey(u""), Text());
}

}  // namespace
}  // namespace bz
