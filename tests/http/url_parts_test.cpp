/*
 * Checks how a URL is split into host, port and path, and how text is compared and searched
 * without regard to letter case. Each row of the URL table goes through all three splitting
 * functions, so a row shows how they agree on where one part ends and the next begins. Malformed
 * input has fixed results too: nothing here expects an error.
 */
#include "http/url_parts.h"

#include <gtest/gtest.h>

#include "http/ignoring_case.h"

namespace bz {
namespace {

struct UrlCase {
  // Serves as the test's name as well as its printed form, so it has to be unique and made of
  // letters and digits only.
  const char* why;
  Text url;
  Text host;
  int32_t port;
  Text path;
};

// GoogleTest finds this by argument-dependent lookup and prints the reason instead of the raw
// bytes of the struct.
void PrintTo(const UrlCase& c, std::ostream* out) { *out << c.why; }

class UrlParts : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlParts, SplitsTheUrlForConnectionAndRequest) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(UrlHost(c.url), c.host);
  EXPECT_EQ(UrlPort(c.url), c.port);
  EXPECT_EQ(UrlObjectPath(c.url), c.path);
}

// The rows fix these rules: a scheme counts only at the very start, the host ends at a colon or
// slash but not at '?' or '#', and the default port is 443 for https and 80 otherwise. A port is
// read as blanks, a sign, then digits up to the first other character, so "12ab" gives 12 and
// "abc" gives 0. Too large a number is held at 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlParts,
    ::testing::Values(
        UrlCase{"NoScheme", u"host/a/b", u"host", 80, u"/a/b"},
        UrlCase{"SchemeIgnoresCase", u"HTTPS://Host:8443/x?y=1", u"Host", 8443, u"/x?y=1"},
        UrlCase{"HttpsWithoutPath", u"https://host", u"host", 443, u"/"},
        UrlCase{"QueryBelongsToAuthority", u"http://host?q=1", u"host?q=1", 80, u"/"},
        UrlCase{"FragmentAndUserBelongToAuthority", u"http://user@host#f/x", u"user@host#f", 80,
                u"/x"},
        UrlCase{"PortWithoutDigits", u"http://host:abc/", u"host", 0, u"/"},
        UrlCase{"EmptyPort", u"http://host:/x", u"host", 0, u"/x"},
        UrlCase{"PortWithoutPath", u"http://host:8080", u"host", 8080, u"/"},
        UrlCase{"PortDigitsUpToOtherCharacter", u"http://host:12ab/", u"host", 12, u"/"},
        UrlCase{"PortBlanksAndSign", u"http://host: \t+81/", u"host", 81, u"/"},
        UrlCase{"NegativePortNotRangeTested", u"http://host:-1/", u"host", -1, u"/"},
        UrlCase{"HugePortHeldTo32Bits", u"http://host:99999999999/", u"host", 2147483647, u"/"},
        UrlCase{"SchemeFurtherOnIsNoScheme", u"host/r?to=http://other/x", u"host", 80,
                u"/r?to=http://other/x"},
        UrlCase{"SchemeLaterInText", u"xhttp://host/a", u"xhttp", 0, u"//host/a"},
        UrlCase{"NoSlashAtAll", u"host", u"host", 80, u"/"},
        UrlCase{"PortWithoutScheme", u"host:81/p", u"host", 81, u"/p"},
        UrlCase{"ColonFirstIsNoPort", u":8080/x", u":8080", 80, u"/x"},
        UrlCase{"LeadingSlashIsAllAuthority", u"/a/b", u"/a/b", 80, u"/"},
        UrlCase{"HostRepeatedInPath", u"http://host/HOST/x", u"host", 80, u"/HOST/x"},
        UrlCase{"SchemeOnly", u"http://", u"", 0, u"//"},
        UrlCase{"Empty", u"", u"", 0, u""}),
    [](const auto& info) { return std::string(info.param.why); });

struct CompareCase {
  Text a;
  Text b;
  int sign;
};

TEST(CompareTextIgnoringCase, OrdersByFirstDifferenceIgnoringCase) {
  // A text that is the beginning of another sorts before it, as "ab" does before "abc". "a" comes
  // before "B" although its code is higher, because case is folded first.
  const CompareCase cases[] = {
      {u"HTTPS://", u"https://", 0}, {u"", u"", 0},     {u"a", u"B", -1},
      {u"b", u"A", 1},               {u"ab", u"abc", -1}, {u"abc", u"AB", 1},
      {u"\u00C4", u"\u00E4", -1},  // only A-Z fold
  };
  for (const CompareCase& c : cases) {
    const int32_t result = CompareTextIgnoringCase(c.a, c.b);
    // Reduces the result to -1, 0 or 1, so only its sign is fixed and not its size.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << Utf16ToUtf8(c.a) << " / " << Utf16ToUtf8(c.b);
  }
}

TEST(FindIgnoringCase, FindsFromAGivenPlace) {
  EXPECT_EQ(FindIgnoringCase(u"X-Accept: 1", u"accept:"), 2u);
  // The match at 0 lies before the starting place, and the result 5 counts from the start of the
  // text, not from that place.
  EXPECT_EQ(FindIgnoringCase(u"host/host", u"HOST", 1), 5u);
  // An empty text is found right at the starting place.
  EXPECT_EQ(FindIgnoringCase(u"host", u"", 1), 1u);
  EXPECT_EQ(FindIgnoringCase(u"host", u"x"), Text::npos);
  EXPECT_EQ(FindIgnoringCase(u"ho", u"host"), Text::npos);
  // Starting beyond the end finds nothing and is not an error.
  EXPECT_EQ(FindIgnoringCase(u"h", u"h", 2), Text::npos);
}

}  // namespace
}  // namespace bz
