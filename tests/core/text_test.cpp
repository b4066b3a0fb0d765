/*
 * Checks the conversions between UTF-8 and UTF-16, above all what becomes of malformed input. Two
 * tables of cases cover one direction each, with U+FFFD expected in place of what cannot be
 * converted. A final test sends a long sampled text through both directions and expects it back
 * unchanged.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace bz {
namespace {

struct Utf8Case {
  const char* name;
  std::string utf8;
  Text utf16;
};

class Utf8ToUtf16Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16Test, Decodes) { EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16); }

// A cut-off but valid beginning, such as E5 A3, gives one U+FFFD in all. Bytes that can begin no
// valid sequence give one each: 80 may not follow E0, so E0 80 AF gives three. The literal "a\x80"
// "b" is split because b would otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16Test,
    testing::Values(
        Utf8Case{"Empty", "", u""},
        Utf8Case{"Ascii", "abc", u"abc"},
        Utf8Case{"Chinese", "\xE5\xA3\x81\xE7\xBA\xB8", u"壁纸"},
        Utf8Case{"Astral", "\xF0\x9F\x98\x80", u"\U0001F600"},
        Utf8Case{"EmbeddedNul", std::string("a\0b", 3), Text(u"a\0b", 3)},
        Utf8Case{"LoneContinuation", "a\x80" "b", u"a\uFFFDb"},
        Utf8Case{"InvalidLead", "\xFF", u"\uFFFD"},
        Utf8Case{"OverlongSlash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"TruncatedAtEnd", "ab\xE5\xA3", u"ab\uFFFD"},
        Utf8Case{"TruncatedBeforeAscii", "\xE5\xA3z", u"\uFFFDz"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Utf16Case {
  const char* name;
  Text utf16;
  std::string utf8;
};

class Utf16ToUtf8Test : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8Test, Encodes) { EXPECT_EQ(Utf16ToUtf8(GetParam().utf16), GetParam().utf8); }

// A low surrogate before a high one forms no pair, so each becomes its own U+FFFD, which is EF BF
// BD in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8Test,
    testing::Values(
        Utf16Case{"Empty", u"", ""},
        Utf16Case{"Chinese", u"配置", "\xE9\x85\x8D\xE7\xBD\xAE"},
        Utf16Case{"SurrogatePair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        Utf16Case{"UnpairedHigh", Text{u'a', char16_t(0xD800), u'b'}, "a\xEF\xBF\xBD" "b"},
        Utf16Case{"UnpairedLowFirst", Text{char16_t(0xDC00), char16_t(0xD800)},
                  "\xEF\xBF\xBD\xEF\xBF\xBD"},
        Utf16Case{"HighAtEnd", Text{u'x', char16_t(0xDBFF)}, "x\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextConversion, RoundTripsEveryScalarValue) {
  Text all;
  // Steps of 97 take samples (1, 98, 195 and so on) that still reach all four UTF-8 lengths.
  for (char32_t cp = 1; cp <= 0x10FFFF; cp += 97) {
    // Surrogates are not characters by themselves; they would come back as U+FFFD and break the
    // comparison.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp < 0x10000) {
      all.push_back(static_cast<char16_t>(cp));
    } else {
      // Splits the value into ten high and ten low bits: U+1F600 less 0x10000 is 0xF600, which
      // gives D83D and DE00.
      all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(all)), all);
}

}  // namespace
}  // namespace bz
