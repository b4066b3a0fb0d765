/*
 * Checks the pieces a request is put together from: the target made of an object name, the header
 * block split into lines, the host name and verb, and the proxy chosen for a scheme and host. Each
 * function is called directly with text and nothing goes over the network. Malformed header lines,
 * hosts and verbs are refused, whereas an object name is escaped until it fits a request line.
 */
#include "winhttp/request_parts.h"

#include <gtest/gtest.h>

#include "winhttp/proxy_settings.h"

namespace bz::winhttp {
namespace {

TEST(RequestTarget, KeepsTheUrlsShapeWhateverTheObjectName) {
  // An escape that is already complete, such as %41, stays as it is, while a percent sign without
  // two hex digits becomes %25. A # is escaped too, so the text after it still reaches the server,
  // and line breaks become %0D%0A and cannot start a header line.
  const std::pair<std::string, std::string> cases[] = {
      {"", "/"},
      {"a", "/a"},
      {"/p?q=1&r=%41", "/p?q=1&r=%41"},
      {"/~!$&'()*+,;=:@/", "/~!$&'()*+,;=:@/"},
      {"/a b", "/a%20b"},
      {"/a\r\nHost: x", "/a%0D%0AHost:%20x"},
      {"/x#fragment", "/x%23fragment"},
      {"/s?page=1#x&key=K#", "/s?page=1%23x&key=K%23"},
      {"/%zz/%4", "/%25zz/%254"},
      {"/\"<>\\^`{|}", "/%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"/\xE6\xB1\x89", "/%E6%B1%89"},
  };
  for (const auto& [objectName, target] : cases) EXPECT_EQ(RequestTarget(objectName), target);
}

TEST(HeaderLines, SplitsAtLineFeedsAndRefusesMalformedLines) {
  EXPECT_EQ(HeaderLines("\nA: 1\r\n\r\nB: 2\n"), (std::vector<std::string>{"A: 1", "B: 2"}));
  EXPECT_EQ(HeaderLines("X-Empty:\nT:\tx"), (std::vector<std::string>{"X-Empty:", "T:\tx"}));
  // An empty block is a valid list of no lines, which differs from the empty optional that marks a
  // refusal.
  EXPECT_EQ(HeaderLines(""), std::vector<std::string>{});
  // Refused in turn: no colon, an empty name, a blank in the name, a carriage return inside a
  // line, and a control character in the value or the name.
  for (const char* bad : {"NoColon", ": x", "A B: 1", "A: 1\rB: 2", "A: \x01", "\x7F: 1"})
    EXPECT_FALSE(HeaderLines(bad)) << bad;
}

TEST(HostAndVerb, OnlyWellFormedNamesPass) {
  // The last literal is in two pieces because the c after \xBC is a hex digit and would be read as
  // part of the escape.
  for (const char* good : {"127.0.0.1", "a-b.c_d", "b\xC3\xBC" "cher.de"})
    EXPECT_TRUE(IsValidHostName(good)) << good;
  for (const char* bad : {"", "host?q=1", "a/b", "a:1", "a b", "a@b", "a#b", "a%41", "[::1]"})
    EXPECT_FALSE(IsValidHostName(bad)) << bad;
  for (const char* good : {"GET", "M-SEARCH"}) EXPECT_TRUE(IsValidVerb(good)) << good;
  for (const char* bad : {"", "GE T", "GET\r\n", "GET/"}) EXPECT_FALSE(IsValidVerb(bad)) << bad;
}

// One row of the table. The why text becomes part of the test's name, so it must be unique and
// made of letters and digits. An empty proxy means that none is used.
struct ProxyCase {
  const char* why;
  const char* proxyList;
  const char* bypassList;
  const char* scheme;
  const char* host;
  const char* proxy;
};

// GoogleTest finds this by argument type and prints the row's name in place of the struct's raw
// contents.
void PrintTo(const ProxyCase& c, std::ostream* out) { *out << c.why; }

class ProxyChoice : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyChoice, PicksTheEntryForTheSchemeUnlessBypassed) {
  const ProxyCase& c = GetParam();
  EXPECT_EQ(ProxySettings(c.proxyList, c.bypassList).ProxyFor(c.scheme, c.host), c.proxy);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProxyChoice,
    ::testing::Values(
        ProxyCase{"NoProxy", "", "", "http", "h", ""},
        ProxyCase{"OneForAll", "proxy:8080", "", "https", "h", "http://proxy:8080"},
        ProxyCase{"DefaultPort", "proxy", "", "http", "h", "http://proxy:80"},
        ProxyCase{"HttpEntryOnly", "http=hp:1", "", "http", "h", "http://hp:1"},
        ProxyCase{"NoEntryForHttps", "http=hp:1", "", "https", "h", ""},
        ProxyCase{"EntryPerScheme", "http=hp:1;https=sp:2", "", "https", "h", "http://sp:2"},
        ProxyCase{"GeneralEntryForOthers", "http=hp:1 general:3", "", "https", "h",
                  "http://general:3"},
        ProxyCase{"SchemeIgnoresCase", "HTTP=hp:1", "", "http", "h", "http://hp:1"},
        ProxyCase{"ProxySchemeWritten", "http://p:5", "", "http", "h", "http://p:5"},
        ProxyCase{"MalformedEntriesSkipped", "bad/host:1;p:0;p:99999;p:x;good:2", "", "http",
                  "h", "http://good:2"},
        ProxyCase{"LocalBypassed", "p:1", "<local>", "http", "intranet", ""},
        ProxyCase{"LocalMeansNoDot", "p:1", "<local>", "http", "a.b", "http://p:1"},
        ProxyCase{"WildcardIgnoresCase", "p:1", "*.example.org", "http", "www.EXAMPLE.org", ""},
        ProxyCase{"WildcardNeedsItsDot", "p:1", "*.example.org", "http", "example.org",
                  "http://p:1"},
        ProxyCase{"TrailingWildcard", "p:1", "10.*", "http", "10.1.2.3", ""},
        ProxyCase{"AnySeparator", "p:1", "a, b;c", "http", "b", ""}),
    [](const auto& info) { return std::string(info.param.why); });

}  // namespace
}  // namespace bz::winhttp
