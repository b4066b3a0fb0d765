// What an HttpClient request may reach: http and https only, for the URL and
// for every redirect, and never from https down to http.
#include <gtest/gtest.h>

#include <string>

#include "http/http_client.h"
#include "raw_http_server.h"
#include "support/temporary_files.h"
#include "support/test_certificates.h"
#include "support/test_server.h"

namespace bz {
namespace {

// Content of the local files that the URLs point at. If one were read, the body would not be
// empty.
constexpr char kLocalSecret[] = "a file of this machine";

HttpResponse Get(HttpClient& client, const std::string& url) {
  return client.Request(Utf8ToUtf16(url), std::nullopt, {}, u"", std::nullopt, u"", u"", u"");
}

TEST(HttpClientReach, AFileUrlIsNotRead) {
  const test::TemporaryFile file(kLocalSecret);
  HttpClient client;
  const HttpResponse r = Get(client, "file://" + file.path().string());
  EXPECT_EQ(r.transferResult, CURLE_UNSUPPORTED_PROTOCOL);
  EXPECT_TRUE(r.body.empty());
}

// A redirect to another scheme fails the transfer before anything is
// contacted: the ftp target's port refuses connections, which would give
// another result.
TEST(HttpClientReach, ARedirectToAnotherSchemeIsNotFollowed) {
  const test::TemporaryFile file(kLocalSecret);
  const test::RefusingPort ftp;
  const std::string ftpUrl = "ftp://127.0.0.1:" + std::to_string(ftp.port()) + "/picture.jpg";
  test::TestServer server;
  // The handlers capture the file and the URL by reference. Both are declared before the server
  // and so are destroyed after it.
  server.server().Get("/to-ftp", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(ftpUrl);
  });
  server.server().Get("/to-file", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("file://" + file.path().string());
  });
  server.Start();
  HttpClient client;
  for (const char* path : {"/to-ftp", "/to-file"}) {
    const HttpResponse r = Get(client, server.Url(path));
    EXPECT_EQ(r.transferResult, CURLE_UNSUPPORTED_PROTOCOL) << path;
    // The 302 shows that the first answer arrived and that the failure comes from the redirect.
    EXPECT_EQ(r.responseCode, 302) << path;
    EXPECT_TRUE(r.body.empty()) << path;
  }
}

class HttpClientRedirectScheme : public testing::Test {
 protected:
  void SetUp() override {
    // Both servers get the same three paths, so that a redirect can start at either scheme and
    // lead to either.
    for (test::TestServer* server : {&plain_, &secure_}) {
      server->server().Get("/picture", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("picture", "image/jpeg");
      });
      server->server().Get("/to-plain", [this](const httplib::Request&, httplib::Response& res) {
        // The target URL is built when a request comes in. By then both servers have started,
        // whereas plain_ gets its handlers before secure_ has.
        res.set_redirect(plain_.Url("/picture"));
      });
      server->server().Get("/to-secure", [this](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(secure_.Url("/picture"));
      });
      server->Start();
    }
    // The certificate of secure_ comes from an authority made for these tests, so the client has
    // to be told to trust it.
    client_.session().TrustOnlyCaFileForTesting(authorityFile_.path().string());
  }

  // Members are initialized in the order of declaration, and both authorityFile_ and secure_ are
  // built from authority_, so it has to stay first.
  const test::TestCertificates authority_ = test::TestCertificates::Make();
  const test::TemporaryFile authorityFile_ = authority_.WriteAuthorityFile();
  test::TestServer plain_;
  test::TestServer secure_{authority_};
  HttpClient client_;
};

TEST_F(HttpClientRedirectScheme, FromHttpsDownToHttpIsNotFollowed) {
  const HttpResponse r = Get(client_, secure_.Url("/to-plain"));
  // http is an allowed scheme in itself, so this is not reported as an unsupported protocol. A
  // callback stops the step down from https, and libcurl reports the abort.
  EXPECT_EQ(r.transferResult, CURLE_ABORTED_BY_CALLBACK);
  EXPECT_TRUE(r.body.empty());
  // The redirect's target is still recorded, though it was not followed.
  EXPECT_EQ(r.location, Utf8ToUtf16(plain_.Url("/picture")));
  // The plain server saw no request, so the transfer was stopped before anything was sent in the
  // clear.
  EXPECT_TRUE(plain_.Requests().empty());
}

TEST_F(HttpClientRedirectScheme, EveryOtherWayIsFollowed) {
  // http up to https, https to https, http to http.
  for (const std::string& url : {plain_.Url("/to-secure"), secure_.Url("/to-secure"),
                                 plain_.Url("/to-plain")}) {
    const HttpResponse r = Get(client_, url);
    EXPECT_TRUE(r.TransferComplete()) << url;
    // Exactly one redirect shows that the picture came from the target and not from the first URL.
    EXPECT_EQ(r.redirectCount, 1) << url;
    EXPECT_EQ(r.body.AsStringView(), "picture") << url;
  }
}

}  // namespace
}  // namespace bz
