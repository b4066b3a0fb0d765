// HttpClient against in-process httplib servers: redirects, cookies, body
// decoding, progress, TLS and proxies.
#include "http/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/test_certificates.h"
#include "support/test_server.h"
#include "gzip_body.h"

namespace bz {
namespace {

Text Url(const std::string& url) { return Utf8ToUtf16(url); }

// Leaves everything but the address and the encoding choice empty. The last three arguments are
// the proxy's address, user and password, so empty ones mean a direct connection. `acceptEncoding`
// keeps "no value" apart from "empty text", a difference the AcceptEncoding tests depend on.
HttpResponse Get(HttpClient& client, const std::string& url,
                 const std::optional<Text>& acceptEncoding = std::nullopt) {
  return client.Request(Url(url), std::nullopt, {}, u"", acceptEncoding, u"", u"", u"");
}

bool StartsWith(const Text& text, std::u16string_view prefix) { return text.starts_with(prefix); }

TEST(HttpClientResponse, ADirectAnswerHasOneHeaderBlock) {
  test::TestServer server;
  server.server().Get("/picture", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("picture bytes", "application/octet-stream");
  });
  server.Start();
  HttpClient client;
  const HttpResponse r = Get(client, server.Url("/picture"));

  EXPECT_TRUE(r.TransferComplete());
  EXPECT_EQ(r.responseCode, 200);
  EXPECT_EQ(r.redirectCount, 0);
  EXPECT_EQ(r.body.AsStringView(), "picture bytes");
  EXPECT_TRUE(r.location.empty());
  EXPECT_TRUE(r.cookies.empty());
  EXPECT_GT(r.totalTimeUs, 0);
  // Asserted, not just expected, because front() and back() on an empty list would be undefined.
  // Three is the least possible here: the status line, the Content-Length line and the closing
  // empty line.
  ASSERT_GE(r.headerLines.size(), 3u);
  EXPECT_EQ(r.headerLines.front(), u"HTTP/1.1 200 OK\r\n");
  EXPECT_EQ(r.headerLines.back(), u"\r\n");
  // An empty line closes each header block, so exactly one of them means exactly one block.
  EXPECT_EQ(std::count(r.headerLines.begin(), r.headerLines.end(), u"\r\n"), 1);
  for (const Text& line : r.headerLines) EXPECT_TRUE(line.ends_with(u"\r\n"));
  // "picture bytes" is 7 + 1 + 5 = 13 bytes long.
  EXPECT_NE(std::find(r.headerLines.begin(), r.headerLines.end(), u"Content-Length: 13\r\n"),
            r.headerLines.end());

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].HeaderCount("Accept-Encoding"), 0u);
  EXPECT_EQ(requests[0].HeaderCount("Cookie"), 0u);
}

// Each hop sets its own cookies, and the second sets two, so the test shows both that cookies add
// up across answers and that repeated Set-Cookie lines stay separate and in order.
TEST(HttpClientResponse, AChainOfTwoRedirectsKeepsEveryBlockAndCookie) {
  test::TestServer server;
  server.server().Get("/first", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "one=1");
    res.set_redirect("/second", 302);
  });
  server.server().Get("/second", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "two=2");
    res.set_header("Set-Cookie", "three=3");
    res.set_redirect("/final", 301);
  });
  server.server().Get("/final", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "four=4");
    res.status = 404;
    res.set_content("gone", "text/plain");
  });
  server.Start();
  HttpClient client;
  const HttpResponse r = Get(client, server.Url("/first"));

  EXPECT_TRUE(r.TransferComplete());
  EXPECT_EQ(r.redirectCount, 2);
  // The 404 sits beside a complete transfer: completeness is about the bytes arriving, not about
  // the HTTP status.
  EXPECT_EQ(r.responseCode, 404);
  EXPECT_EQ(r.body.AsStringView(), "gone");
  // The target of the last redirect. "/second" from the first hop has been replaced, and the final
  // answer, which names no location, does not clear it.
  EXPECT_EQ(r.location, u"/final");
  EXPECT_EQ(r.cookies, (TextArray{u"one=1", u"two=2", u"three=3", u"four=4"}));

  // Three blocks, each from its status line to its empty line.
  std::vector<Text> statusLines;
  // True whenever the next line must open a block. It starts true, turns false after a status
  // line, and turns true again after each empty line, so only the first line of each block is
  // collected.
  bool atBlockStart = true;
  for (const Text& line : r.headerLines) {
    if (atBlockStart) statusLines.push_back(line);
    atBlockStart = line == u"\r\n";
  }
  // Still false here if the last block lacked its closing empty line.
  EXPECT_TRUE(atBlockStart);
  ASSERT_EQ(statusLines.size(), 3u);
  EXPECT_TRUE(StartsWith(statusLines[0], u"HTTP/1.1 302"));
  EXPECT_TRUE(StartsWith(statusLines[1], u"HTTP/1.1 301"));
  EXPECT_TRUE(StartsWith(statusLines[2], u"HTTP/1.1 404"));
  EXPECT_EQ(server.Requests().size(), 3u);
}

// The route sends gzip bytes whatever the request offered, so differences between these tests come
// from the client's handling alone. Each test gets a fresh fixture and server, which is why
// `Requests().at(0)` is that test's own request.
class AcceptEncoding : public testing::Test {
 protected:
  static constexpr const char* kPlain = "a picture that compresses well, well, well, well";

  void SetUp() override {
    server_.server().Get("/gz", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(test::Gzip(kPlain), "application/octet-stream");
    });
    server_.Start();
  }

  test::TestServer server_;
};

TEST_F(AcceptEncoding, NoValueAsksForNothingAndKeepsTheBodyAsItCame) {
  HttpClient client;
  const HttpResponse r = Get(client, server_.Url("/gz"), std::nullopt);
  EXPECT_TRUE(r.TransferComplete());
  // The body is compared with a second compression of the same text, so Gzip must give the same
  // bytes for the same input.
  EXPECT_EQ(r.body.AsStringView(), test::Gzip(kPlain));
  EXPECT_EQ(server_.Requests().at(0).HeaderCount("Accept-Encoding"), 0u);
}

TEST_F(AcceptEncoding, AnEmptyValueOffersGzipAndDeflateAndDecodes) {
  HttpClient client;
  const HttpResponse r = Get(client, server_.Url("/gz"), Text());
  EXPECT_TRUE(r.TransferComplete());
  EXPECT_EQ(r.body.AsStringView(), kPlain);
  // Searched for the two names instead of compared as a whole, which leaves their order, the
  // separators and any further encodings open.
  const std::string offered = server_.Requests().at(0).HeaderValue("Accept-Encoding");
  EXPECT_NE(offered.find("gzip"), std::string::npos);
  EXPECT_NE(offered.find("deflate"), std::string::npos);
}

// The exact comparison of the header shows that nothing is added to the caller's value; decoding
// still takes place, as with the empty value.
TEST_F(AcceptEncoding, AGivenValueIsSentAsItIs) {
  HttpClient client;
  const HttpResponse r = Get(client, server_.Url("/gz"), Text(u"gzip"));
  EXPECT_EQ(r.body.AsStringView(), kPlain);
  EXPECT_EQ(server_.Requests().at(0).HeaderValue("Accept-Encoding"), "gzip");
}

// Records what the progress event passes on. The client reaches it through an owner cell, and the
// fields are read once the request has returned.
struct ProgressRecorder : Protocol<ProgressRecorder> {
  static constexpr const char* kClassName = "ProgressRecorder";
  int calls = 0;
  int64_t largestDlnow = 0;
  const HttpClient* sender = nullptr;
  static int32_t Handle(Object& target, HttpClient& sender, int32_t userData, int64_t,
                        int64_t dlnow, int64_t, int64_t) {
    // The cast holds only because the cell stored with this handler was created from a
    // ProgressRecorder; storing another type with it would be undefined behaviour.
    auto& self = static_cast<ProgressRecorder&>(target);
    ++self.calls;
    // Keeps the maximum, so a later call that reports a smaller count cannot hide how far the
    // download got.
    self.largestDlnow = std::max(self.largestDlnow, dlnow);
    self.sender = &sender;
    return userData;  // the tests make it 1: "abort", which the client ignores
  }
};

TEST(HttpClientProgress, AHandlerAnsweringOneDoesNotStopTheTransfer) {
  // 1 << 20 is 1,048,576 bytes. The string is declared before the server because the route refers
  // to it by reference and must not outlive it.
  const std::string picture(1 << 20, 'p');
  test::TestServer server;
  server.server().Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(picture, "application/octet-stream");
  });
  server.Start();
  HttpClient client;
  ProgressRecorder recorder;
  const OwnerRef cell = OwnerCell::Create(&recorder);
  // The last argument comes back to the handler as `userData`, and the handler returns it, so
  // every call answers 1.
  client.progressEvent().Store(&ProgressRecorder::Handle, cell, 1);

  const HttpResponse r = Get(client, server.Url("/big"));
  EXPECT_TRUE(r.TransferComplete());
  EXPECT_EQ(r.body.size(), picture.size());
  EXPECT_GE(recorder.calls, 1);
  // Equality shows that progress was reported up to the last byte, not only at some point on the
  // way.
  EXPECT_EQ(recorder.largestDlnow, static_cast<int64_t>(picture.size()));
  EXPECT_EQ(recorder.sender, &client);
}

// `authorityFile_` is initialised from `authority_`, so the order of these two members matters.
// The file lasts as long as the fixture, which covers the clients that are given its path.
class HttpsRequest : public testing::Test {
 protected:
  const test::TestCertificates authority_ = test::TestCertificates::Make();
  const test::TemporaryFile authorityFile_ = authority_.WriteAuthorityFile();

  static void ServeHello(test::TestServer& server) {
    server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("secure hello", "text/plain");
    });
    server.Start();
  }
};

TEST_F(HttpsRequest, AServerOfTheTrustedAuthorityAnswers) {
  test::TestServer server(authority_);
  ServeHello(server);
  HttpClient client;
  client.session().TrustOnlyCaFileForTesting(authorityFile_.path().string());
  const HttpResponse r = Get(client, server.Url("/hello"));
  EXPECT_TRUE(r.TransferComplete());
  EXPECT_EQ(r.responseCode, 200);
  EXPECT_EQ(r.body.AsStringView(), "secure hello");
}

// Tries two clients against a self-signed certificate: one that trusts only the test authority,
// and one with its default trust settings. Both must refuse it.
TEST_F(HttpsRequest, AnUntrustedCertificateIsRefused) {
  test::TestServer server(test::TestCertificates::MakeSelfSigned());
  ServeHello(server);
  HttpClient trustingTheTestAuthority;
  trustingTheTestAuthority.session().TrustOnlyCaFileForTesting(authorityFile_.path().string());
  HttpClient plain;
  for (HttpClient* client : {&trustingTheTestAuthority, &plain}) {
    const HttpResponse r = Get(*client, server.Url("/hello"));
    EXPECT_FALSE(r.TransferComplete());
    // The TLS handshake fails before any HTTP is exchanged, so there is no status to report and
    // the code stays 0.
    EXPECT_EQ(r.responseCode, 0);
    EXPECT_TRUE(r.body.empty());
  }
  // The exact error is checked only for the client whose trust is set by the test; for the other
  // one, failure is enough.
  EXPECT_EQ(Get(trustingTheTestAuthority, server.Url("/hello")).transferResult,
            CURLE_PEER_FAILED_VERIFICATION);
  // Three attempts were made, two in the loop and one after it, and none got as far as sending a
  // request.
  EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpClientProxy, TheRequestGoesThroughTheProxyWithItsCredentials) {
  test::TestServer proxy;
  // A proxy receives the whole address as the request target instead of just a path, so the
  // pattern has to match anything.
  proxy.server().Get(".*", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("via proxy", "text/plain");
  });
  proxy.Start();
  HttpClient client;
  // The picture's host is never contacted: the proxy answers for it.
  const HttpResponse r = client.Request(u"http://127.0.0.1:9/picture.jpg", std::nullopt, {}, u"",
                                        std::nullopt, Url(proxy.BaseUrl()), u"user", u"pass");
  EXPECT_TRUE(r.TransferComplete());
  EXPECT_EQ(r.body.AsStringView(), "via proxy");
  const auto requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The absolute form of the target shows that the client spoke to the server as a proxy and not
  // as the picture's own host.
  EXPECT_EQ(requests[0].target, "http://127.0.0.1:9/picture.jpg");
  EXPECT_EQ(requests[0].HeaderValue("Proxy-Authorization"), "Basic dXNlcjpwYXNz");
}

}  // namespace
}  // namespace bz
