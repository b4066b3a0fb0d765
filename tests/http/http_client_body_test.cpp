// Bodies an HttpClient cannot hold: beyond kMaxResponseBodyBytes, after
// decoding too, beyond what the process-wide budget has left, or when their
// buffer cannot grow. The transfer fails, nothing is kept, and nothing
// unwinds through libcurl.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "http/http_client.h"
#include "http/response_body_budget.h"
#include "support/address_space_cap.h"
#include "support/hostile_bodies.h"
#include "support/test_server.h"

namespace bz {
namespace {

constexpr size_t kBlock = 1 << 20;
constexpr size_t kMediumBytes = 4 * kBlock;

HttpResponse Get(HttpClient& client, const std::string& url, const std::optional<Text>& encoding) {
  return client.Request(Utf8ToUtf16(url), std::nullopt, {}, u"", encoding, u"", u"", u"");
}

// Zero bytes without end, chunked.
void ServeEndlessZeros(httplib::Server& server, const std::string& path) {
  server.Get(path, [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream",
                                     [](size_t, httplib::DataSink& sink) {
                                       static const std::string zeros(kBlock, '\0');
                                       return sink.write(zeros.data(), zeros.size());
                                     });
  });
}

void ServeGzipBomb(httplib::Server& server, const std::string& path) {
  server.Get(path, [](const httplib::Request&, httplib::Response& res) {
    static const test::EndlessGzip& bomb = test::EndlessGzipOfZeros();
    res.set_header("Content-Encoding", "gzip");
    res.set_chunked_content_provider("application/octet-stream",
                                     [](size_t offset, httplib::DataSink& sink) {
                                       const std::string& piece =
                                           offset == 0 ? bomb.start : bomb.repeated;
                                       return sink.write(piece.data(), piece.size());
                                     });
  });
}

class HttpClientBody : public testing::Test {
 protected:
  void SetUp() override {
    ServeEndlessZeros(server_.server(), "/endless");
    ServeGzipBomb(server_.server(), "/bomb");
    server_.server().Get("/small", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("small", "text/plain");
    });
    server_.server().Get("/medium", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(kMediumBytes, 'm'), "application/octet-stream");
    });
    server_.Start();
  }

  test::TestServer server_;
  HttpClient client_;
};

TEST_F(HttpClientBody, AnEndlessBodyFailsAtTheBoundWithNothingKept) {
  const HttpResponse r = Get(client_, server_.Url("/endless"), std::nullopt);
  EXPECT_EQ(r.transferResult, CURLE_WRITE_ERROR);
  EXPECT_EQ(r.responseCode, 200);
  EXPECT_TRUE(r.body.empty());
  EXPECT_EQ(r.body.capacity(), 0u);
}

TEST_F(HttpClientBody, AGzipBombFailsAtTheBoundOfItsDecodedBody) {
  const HttpResponse r = Get(client_, server_.Url("/bomb"), Text());
  EXPECT_EQ(r.transferResult, CURLE_WRITE_ERROR);
  EXPECT_TRUE(r.body.empty());
  EXPECT_EQ(r.body.capacity(), 0u);
  // The next request on the same client is whole again.
  EXPECT_EQ(Get(client_, server_.Url("/small"), Text()).body.AsStringView(), "small");
}

TEST(ResponseBodyShare, TakesUpToTheBudgetTogetherAndGivesBackWhenItGoes) {
  ASSERT_EQ(ResponseBodyShare::HeldByAll(), 0u);
  {
    ResponseBodyShare first;
    EXPECT_TRUE(first.Take(kResponseBodyBudgetBytes - 10));
    ResponseBodyShare second;
    EXPECT_FALSE(second.Take(11));
    EXPECT_EQ(second.held(), 0u);
    EXPECT_TRUE(second.Take(10));
    EXPECT_FALSE(first.Take(1));
    EXPECT_EQ(ResponseBodyShare::HeldByAll(), kResponseBodyBudgetBytes);

    ResponseBodyShare moved = std::move(second);
    EXPECT_EQ(moved.held(), 10u);
    first.Release();
    EXPECT_EQ(first.held(), 0u);
    EXPECT_EQ(ResponseBodyShare::HeldByAll(), 10u);
    moved = ResponseBodyShare();
    EXPECT_EQ(ResponseBodyShare::HeldByAll(), 0u);
    EXPECT_TRUE(moved.Take(5));
  }
  EXPECT_EQ(ResponseBodyShare::HeldByAll(), 0u);
}

// The budget counts every body held, finished ones too. While others hold
// all but a MiB of it, a body of 4 MiB fails and keeps nothing; once they
// have given it back, the same body arrives whole and holds its share until
// its response goes. A copy of it is its holder's own memory.
TEST_F(HttpClientBody, BodiesHeldElsewhereLeaveATransferOnlyTheBudgetsRest) {
  ResponseBodyShare others;
  ASSERT_TRUE(others.Take(kResponseBodyBudgetBytes - kBlock));
  const HttpResponse refused = Get(client_, server_.Url("/medium"), std::nullopt);
  EXPECT_EQ(refused.transferResult, CURLE_WRITE_ERROR);
  EXPECT_TRUE(refused.body.empty());
  EXPECT_EQ(refused.body.capacity(), 0u);
  EXPECT_EQ(refused.bodyShare.held(), 0u);
  EXPECT_EQ(ResponseBodyShare::HeldByAll(), kResponseBodyBudgetBytes - kBlock);

  others.Release();
  {
    const HttpResponse whole = Get(client_, server_.Url("/medium"), std::nullopt);
    EXPECT_TRUE(whole.TransferComplete());
    EXPECT_EQ(whole.body.size(), kMediumBytes);
    EXPECT_EQ(ResponseBodyShare::HeldByAll(), kMediumBytes);
    HttpResponse copy;
    copy.Assign(whole);
    EXPECT_EQ(copy.bodyShare.held(), 0u);
    EXPECT_EQ(ResponseBodyShare::HeldByAll(), kMediumBytes);
  }
  EXPECT_EQ(ResponseBodyShare::HeldByAll(), 0u);
}

// A response filled again gives back the share of the body it held.
TEST_F(HttpClientBody, AResponseAssignedAnotherGivesBackItsShare) {
  HttpResponse held = Get(client_, server_.Url("/medium"), std::nullopt);
  EXPECT_EQ(ResponseBodyShare::HeldByAll(), kMediumBytes);
  held.Assign(HttpResponse());
  EXPECT_EQ(ResponseBodyShare::HeldByAll(), 0u);
  held = Get(client_, server_.Url("/small"), std::nullopt);
  EXPECT_EQ(ResponseBodyShare::HeldByAll(), 5u);
}

// The address space is capped far below the bound, so the body's buffer
// cannot grow long before the bound is reached.
using HttpClientBodyDeathTest = HttpClientBody;

TEST_F(HttpClientBodyDeathTest, ABufferThatCannotGrowFailsTheTransfer) {
  if (!test::kCanCapAddressSpace) GTEST_SKIP() << "the sanitizers need the address space";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // A first answer, so that the server has made all its threads.
        if (!Get(client_, server_.Url("/small"), std::nullopt).TransferComplete()) _exit(2);
        if (!test::CapAddressSpace(size_t{32} << 20)) _exit(3);
        const HttpResponse r = Get(client_, server_.Url("/endless"), std::nullopt);
        _exit(r.transferResult == CURLE_WRITE_ERROR && r.body.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace bz
