// HttpClient against plain-socket servers: raw header lines, request bodies
// whatever the method, cut-off and refused transfers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/header_scan.h"
#include "http/http_client.h"
#include "raw_http_server.h"

namespace bz {
namespace {

Text Url(const std::string& url) { return Utf8ToUtf16(url); }

HttpResponse Get(HttpClient& client, const std::string& url) {
  return client.Request(Url(url), std::nullopt, {}, u"", std::nullopt, u"", u"", u"");
}

// Puts the given lines straight after the status line and before its own two, so that line i of a
// case is header line i + 1 of the response.
std::string ReplyWithHeaderLines(const std::vector<std::string>& lines) {
  std::string reply = "HTTP/1.1 200 OK\r\n";
  for (const std::string& line : lines) reply += line + "\r\n";
  return reply + "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

// One reply and what the scan should make of it. The lines are given without their endings, which
// ReplyWithHeaderLines adds; cookies and location are the expected values, also without endings.
struct HeaderScanCase {
  const char* name;
  std::vector<std::string> lines;
  TextArray cookies;
  Text location;
};

class HeaderScan : public testing::TestWithParam<HeaderScanCase> {};

TEST_P(HeaderScan, CutsCookiesAndLocationByPosition) {
  const HeaderScanCase& c = GetParam();
  test::RawHttpServer server(ReplyWithHeaderLines(c.lines));
  HttpClient client;
  const HttpResponse r = Get(client, server.BaseUrl() + "/");
  EXPECT_EQ(r.cookies, c.cookies);
  EXPECT_EQ(r.location, c.location);
  // Every line arrived as sent, after the status line.
  ASSERT_GE(r.headerLines.size(), c.lines.size() + 1);
  // Index 0 is the status line, hence i + 1. The kept lines include their line endings, unlike the
  // cookies and the location cut from them.
  for (size_t i = 0; i < c.lines.size(); ++i)
    EXPECT_EQ(r.headerLines[i + 1], Utf8ToUtf16(c.lines[i] + "\r\n"));
}

// Values are cut at a fixed position, twelve characters in for a cookie, the length of
// "Set-Cookie: ". So "Set-Cookie2: c=3" leaves " c=3" with its space, and "Set-Cookie:d=4" loses
// the d and leaves "=4". Names are compared at the start of the line only, so a cookie whose value
// begins with "Location: " does not replace the location.
INSTANTIATE_TEST_SUITE_P(
    HttpClient, HeaderScan,
    testing::Values(
        HeaderScanCase{"CookiesInAnyCaseAndEmpty",
                       {"Set-Cookie: a=1", "set-cookie: b=2", "Set-Cookie: "},
                       {u"a=1", u"b=2", u""},
                       u""},
        HeaderScanCase{"SetCookie2KeepsItsSpace", {"Set-Cookie2: c=3"}, {u" c=3"}, u""},
        HeaderScanCase{"NoSpaceAfterTheColonLosesACharacter", {"Set-Cookie:d=4"}, {u"=4"}, u""},
        HeaderScanCase{"Location", {"Location: /next"}, {}, u"/next"},
        HeaderScanCase{"LocationInCapitals", {"LOCATION: /next"}, {}, u"/next"},
        HeaderScanCase{"ALaterLocationReplacesAnEarlierOne",
                       {"Location: /one", "Location: /two"},
                       {},
                       u"/two"},
        HeaderScanCase{"CookieValueBeginningWithLocation",
                       {"Location: /kept", "Set-Cookie: Location: /x"},
                       {u"Location: /x"},
                       u"/kept"},
        HeaderScanCase{"ShorterNamesMatchNothing", {"Set-Cook: e=5", "Locatio: /no"}, {}, u""},
        HeaderScanCase{"NonAsciiValue", {"Set-Cookie: 名=值"}, {u"名=值"}, u""}),
    [](const testing::TestParamInfo<HeaderScanCase>& info) { return info.param.name; });

// libcurl refuses a header line without a colon, so only the scan itself can
// be given one.
TEST(HeaderScanAlone, ABareLocationWordGivesAnEmptyLocation) {
  TextArray cookies;
  // Not empty at first, so that the empty result shows the location was overwritten and not just
  // left alone.
  Text location = u"/before";
  // With its ending, "Location\r\n" is ten characters, as long as "Location: ", so nothing is left
  // for a value. The last line has no characters at all and must match nothing.
  ScanHeaderLines({u"HTTP/1.1 200 OK\r\n", u"Location\r\n", u"\r\n", u""}, cookies, location);
  EXPECT_EQ(location, u"");
  EXPECT_TRUE(cookies.empty());
}

// asBytes chooses the call, and with it whether text or bytes is used; the other one is ignored.
// sendsLength tells a null body from an empty one, as both arrive as no bytes.
struct BodyCase {
  const char* name;
  bool asBytes;
  std::optional<Text> text;
  ByteBuffer bytes;
  bool sendsLength;
  std::string received;
};

class RequestBody : public testing::TestWithParam<BodyCase> {};

TEST_P(RequestBody, ReachesTheServerAsGiven) {
  const BodyCase& c = GetParam();
  test::RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  HttpClient client;
  const Text url = Url(server.BaseUrl() + "/form");
  const HttpResponse r =
      c.asBytes ? client.Perform(url, c.bytes, {}, u"", std::nullopt, u"", u"", u"")
                : client.Request(url, c.text, {}, u"", std::nullopt, u"", u"", u"");
  EXPECT_EQ(r.transferResult, 0);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // libcurl by itself turns a request with post data into a POST. Here the request line has to
  // stay GET even when a body goes with it.
  EXPECT_EQ(requests[0].head.substr(0, 10), "GET /form ");
  // A null body sends no Content-Length, whereas an empty one sends a length of 0.
  EXPECT_EQ(requests[0].HasHeader("Content-Length"), c.sendsLength);
  if (c.sendsLength) {
    // The length counts UTF-8 bytes, not characters: "名=值" is 3 + 1 + 3 = 7.
    EXPECT_EQ(requests[0].Header("Content-Length"), std::to_string(c.received.size()));
  }
  EXPECT_EQ(requests[0].body, c.received);
}

// Bodies with zero bytes are built with an explicit length of 3, since "\0a\0" read as a C string
// would end before its first character.
INSTANTIATE_TEST_SUITE_P(
    HttpClient, RequestBody,
    testing::Values(BodyCase{"NullText", false, std::nullopt, {}, false, ""},
                    BodyCase{"EmptyText", false, Text(), {}, true, ""},
                    BodyCase{"Text", false, Text(u"a=1"), {}, true, "a=1"},
                    BodyCase{"NonAsciiText", false, Text(u"名=值"), {}, true, "名=值"},
                    BodyCase{"NullBytes", true, std::nullopt, ByteBuffer::Null(), false, ""},
                    BodyCase{"EmptyBytes", true, std::nullopt, ByteBuffer(), true, ""},
                    BodyCase{"BytesWithZeros", true, std::nullopt,
                             ByteBuffer(std::string_view("\0a\0", 3)), true,
                             std::string("\0a\0", 3)}),
    [](const testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

TEST(HttpClientRequest, SendsHeaderLinesAndTheCookieString) {
  test::RawHttpServer server("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
  HttpClient client;
  const HttpResponse r = client.Request(Url(server.BaseUrl() + "/"), std::nullopt,
                                        {u"X-One: 1", u"X-Two: 二"}, u"a=1; b=2", std::nullopt,
                                        u"", u"", u"");
  EXPECT_EQ(r.responseCode, 204);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("X-One"), "1");
  EXPECT_EQ(requests[0].Header("X-Two"), "二");
  // The cookie text goes out unsplit, as one Cookie header.
  EXPECT_EQ(requests[0].Header("Cookie"), "a=1; b=2");
  // The encoding passed was null, so the request offers none.
  EXPECT_FALSE(requests[0].HasHeader("Accept-Encoding"));
}

TEST(HttpClientRequest, AnEmptyUrlFailsWithAnEmptyResponse) {
  HttpClient client;
  const HttpResponse r = Get(client, "");
  EXPECT_TRUE(r.body.empty());
  EXPECT_TRUE(r.headerLines.empty());
  EXPECT_TRUE(r.cookies.empty());
  EXPECT_TRUE(r.location.empty());
  EXPECT_EQ(r.responseCode, 0);
  // libcurl rejects the URL before it connects, so the status stays 0 and only transferResult
  // tells the reason.
  EXPECT_EQ(r.transferResult, CURLE_URL_MALFORMAT);
  EXPECT_FALSE(r.TransferComplete());
}

TEST(HttpClientOutcome, ACompleteTransferIsToldFromACutOffOne) {
  const std::string half(500, 'x');
  test::RawHttpServer whole("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + half);
  // Promises 1000 bytes and sends 500 before the connection ends.
  test::RawHttpServer cut("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + half);
  // 1f4 is 500 in hexadecimal, so the one chunk is complete. What does not come is the chunk of
  // length zero that ends a chunked body, and without it the transfer counts as cut off.
  test::RawHttpServer cutChunked("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1f4\r\n" +
                                 half + "\r\n");
  HttpClient client;

  const HttpResponse complete = Get(client, whole.BaseUrl() + "/");
  EXPECT_TRUE(complete.TransferComplete());
  EXPECT_EQ(complete.body.size(), 500u);

  // Both ways of being cut off give the same result, although only the first reply announces a
  // total length.
  for (const test::RawHttpServer* server : {&cut, &cutChunked}) {
    const HttpResponse r = Get(client, server->BaseUrl() + "/");
    EXPECT_FALSE(r.TransferComplete());
    EXPECT_EQ(r.transferResult, CURLE_PARTIAL_FILE);
    // What had arrived is kept, as is the status.
    EXPECT_EQ(r.body.size(), 500u);
    EXPECT_EQ(r.responseCode, 200);
  }
}

TEST(HttpClientOutcome, ARefusedConnectionGivesNoResponse) {
  // Nothing accepts connections on this port, so the transfer fails before a status or header line
  // can arrive.
  const test::RefusingPort refusing;
  HttpClient client;
  const HttpResponse r = Get(client, refusing.BaseUrl() + "/");
  EXPECT_EQ(r.transferResult, CURLE_COULDNT_CONNECT);
  EXPECT_EQ(r.responseCode, 0);
  EXPECT_TRUE(r.headerLines.empty());
  EXPECT_TRUE(r.body.empty());
}

}  // namespace
}  // namespace bz
