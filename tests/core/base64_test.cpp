#include "core/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bz {
namespace {

std::span<const uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// RFC 4648, section 10.
const std::pair<std::string_view, std::string_view> kStandardVectors[] = {
    {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  for (const auto& [plain, encoded] : kStandardVectors) {
    EXPECT_EQ(EncodeBase64(BytesOf(plain)), encoded);
    const std::optional<ByteBuffer> decoded = DecodeBase64(encoded);
    ASSERT_TRUE(decoded.has_value()) << encoded;
    EXPECT_FALSE(decoded->IsNull());
    EXPECT_EQ(decoded->AsStringView(), plain);
  }
}

TEST(Base64, EveryByteValueRoundTripsAndUsesBothHighLetters) {
  std::vector<uint8_t> bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<uint8_t>(value));
  const std::string text = EncodeBase64(bytes);
  EXPECT_NE(text.find('+'), std::string::npos);
  EXPECT_NE(text.find('/'), std::string::npos);
  const std::optional<ByteBuffer> decoded = DecodeBase64(text);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), decoded->bytes().begin(), decoded->bytes().end()));
}

TEST(Base64, RefusesWhatIsNotCanonicalBase64) {
  const char* const texts[] = {
      "Zg",         // no fill
      "Zm9",        // length not a multiple of four
      "Zg=",        // too little fill
      "Z===",       // three fill characters
      "====",       // nothing but fill
      "Zg==Zg==",   // fill in the middle
      "Z=g=",       // fill between letters
      "Zh==",       // unused bits set
      "Zm9=",       // unused bits set
      "Zm9 ",       // blank
      "Zm9\n",      // line break
      "Zm9-",       // URL-safe alphabet
      "Zm9_",
      "密钥密钥",    // outside ASCII
      "sk-live:12345678",  // a key in plain text
  };
  for (const char* text : texts) EXPECT_FALSE(DecodeBase64(text).has_value()) << text;
}

}  // namespace
}  // namespace bz
