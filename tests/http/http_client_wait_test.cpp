// HttpClient against servers that are slow or fall silent: a transfer fails
// after 60 s without a byte, however long it has run, and a slow one that
// keeps moving goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "http/http_client.h"
#include "slow_answers.h"

namespace bz {
namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

class HttpClientWaiting : public testing::Test {
 protected:
  HttpResponse Get(const std::string& path) {
    return client_.Request(Utf8ToUtf16(server_.Url(path)), std::nullopt, {}, u"", std::nullopt,
                           u"", u"", u"");
  }

  test::TestServer server_;
  test::Gate gate_;  // opened before the server stops
  HttpClient client_;
};

// 14 bytes, 5 s apart: 70 s in all, a fifth of a byte a second, which an
// average-speed rule over the 60 s would cut off.
TEST_F(HttpClientWaiting, ASlowButLiveBodyComesBackWhole) {
  const std::string body = "fourteen bytes";
  test::ServeDrip(server_, "/drip", body, seconds(5), gate_);
  server_.Start();
  const HttpResponse r = Get("/drip");
  EXPECT_TRUE(r.TransferComplete());
  EXPECT_EQ(r.body.AsStringView(), body);
}

TEST_F(HttpClientWaiting, SixtySecondsWithoutAByteFailTheTransfer) {
  test::ServeSilence(server_, "/silent", gate_);
  server_.Start();
  const auto start = steady_clock::now();
  const HttpResponse r = Get("/silent");
  const auto waited = steady_clock::now() - start;
  EXPECT_EQ(r.transferResult, CURLE_ABORTED_BY_CALLBACK);
  EXPECT_EQ(r.responseCode, 200);
  EXPECT_TRUE(r.body.empty());
  EXPECT_GE(waited, HttpClient::kSilenceLimit);
  EXPECT_LT(waited, HttpClient::kSilenceLimit + seconds(15));  // the limit ended it
}

}  // namespace
}  // namespace bz
