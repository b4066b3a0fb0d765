/*
 * Checks the test server itself with real httplib clients: what it records, that it can be stopped
 * at odd moments, and that its certificates are accepted only through the right authority. Each
 * test starts a server of its own on a fresh port. Handlers are registered before Start, and the
 * records are read after the client has its answer.
 */
#include "support/test_server.h"

#include <gtest/gtest.h>

namespace bz::test {
namespace {

TEST(TestServer, RecordsEachRequestAsItArrived) {
  TestServer server;
  server.server().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.body, "text/plain");
  });
  server.Start();
  ASSERT_GT(server.port(), 0);
  EXPECT_EQ(server.BaseUrl(), "http://127.0.0.1:" + std::to_string(server.port()));

  httplib::Client client("127.0.0.1", server.port());
  // The header is sent twice in different spellings, and the lookup below uses a third; both
  // values must come back in the order sent. The %20 shows that the target is kept undecoded.
  const auto result =
      client.Post("/echo?x=1&y=%20", {{"X-Probe", "a"}, {"x-probe", "b"}}, "payload", "text/plain");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "payload");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/echo");
  EXPECT_EQ(requests[0].target, "/echo?x=1&y=%20");
  EXPECT_EQ(requests[0].body, "payload");
  EXPECT_EQ(requests[0].HeaderValues("x-PROBE"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(requests[0].HeaderValue("Content-Type"), "text/plain");
  // The server library adds this entry itself, so the recorder must have left it out.
  EXPECT_EQ(requests[0].HeaderValue("REMOTE_ADDR"), "");
  EXPECT_EQ(requests[0].HeaderCount("Missing"), 0u);
}

TEST(TestServer, UnroutedRequestsAreRecordedToo) {
  TestServer server;
  server.Start();
  httplib::Client client(server.BaseUrl());
  const auto result = client.Get("/nowhere");
  // Even a 404 is a successful exchange; the result is false only when no response arrived.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 404);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].path, "/nowhere");
}

// The first Stop finds no thread at all, the last one a thread already joined.
TEST(TestServer, StopIsHarmlessBeforeStartAndWhenRepeated) {
  TestServer server;
  server.Stop();
  server.Start();
  server.Stop();
  server.Stop();
}

// One combination of served certificate and trusted CA file, with the expected outcome of the
// connection.
struct TrustCase {
  const char* name;
  bool trustServersAuthority;
  bool selfSigned;
  bool connects;
};

// GoogleTest finds this by its name and prints the case's name in place of its raw bytes.
void PrintTo(const TrustCase& c, std::ostream* out) { *out << c.name; }

class TestServerTrust : public ::testing::TestWithParam<TrustCase> {};

TEST_P(TestServerTrust, HttpsIsTrustedOnlyThroughTheThrowAwayAuthority) {
  const TrustCase& c = GetParam();
  const TestCertificates served = c.selfSigned ? TestCertificates::MakeSelfSigned()
                                               : TestCertificates::Make();
  // This authority has the same name as the one Make creates for `served` but a different key, so
  // a refusal rests on the key and signature, not on the name.
  const TestCertificates other = TestCertificates::Make();
  TestServer server(served);
  server.server().Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secure", "text/plain");
  });
  server.Start();
  // rfind with position 0 matches only at the start, which makes this a prefix test.
  EXPECT_EQ(server.BaseUrl().rfind("https://127.0.0.1:", 0), 0u);

  // The file has to outlive the request, since the client is given only its path.
  const TemporaryFile authority =
      (c.trustServersAuthority ? served : other).WriteAuthorityFile();
  httplib::SSLClient client("127.0.0.1", server.port());
  client.set_ca_cert_path(authority.path().c_str());
  client.enable_server_certificate_verification(true);
  const auto result = client.Get("/");
  // A certificate that fails verification ends the handshake, so the client gets no response and
  // the result is false.
  EXPECT_EQ(static_cast<bool>(result), c.connects);
  if (result) {
    EXPECT_EQ(result->body, "secure");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TestServerTrust,
    ::testing::Values(TrustCase{"TrustedAuthority", true, false, true},
                      TrustCase{"OtherAuthority", false, false, false},
                      TrustCase{"SelfSignedNotTrusted", false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bz::test
