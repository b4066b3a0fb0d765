// What a client owns goes with it, and copies made by the object protocol
// never relay progress to an object that is gone. Run under AddressSanitizer
// and LeakSanitizer, which also see a header list or easy handle left behind.
#include <gtest/gtest.h>

#include <memory>

#include "http/http_client.h"
#include "support/test_server.h"

namespace bz {
namespace {

struct ProgressCounter : Protocol<ProgressCounter> {
  static constexpr const char* kClassName = "ProgressCounter";
  int calls = 0;
  // Only compared by address, never dereferenced, so it may outlive the client it points to.
  const HttpClient* lastSender = nullptr;
  static int32_t Handle(Object& target, HttpClient& sender, int32_t, int64_t, int64_t, int64_t,
                        int64_t) {
    auto& self = static_cast<ProgressCounter&>(target);
    ++self.calls;
    self.lastSender = &sender;
    return 0;
  }
};

class ClientLifetime : public testing::Test {
 protected:
  void SetUp() override {
    server_.server().Get("/p", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(64 * 1024, 'p'), "application/octet-stream");
    });
    server_.Start();
  }

  HttpResponse Fetch(HttpClient& client) {
    // The extra header line gives the client a header list to own, which the first test below
    // looks for.
    return client.Request(Utf8ToUtf16(server_.Url("/p")), std::nullopt, {u"X-Probe: 1"}, u"c=1",
                          Text(), u"", u"", u"");
  }

  // Counts the progress calls that reach `client`'s own progress event.
  int ProgressOf(HttpClient& client) {
    ProgressCounter counter;
    const OwnerRef cell = OwnerCell::Create(&counter);
    client.progressEvent().Store(&ProgressCounter::Handle, cell);
    EXPECT_TRUE(Fetch(client).TransferComplete());
    // The counter goes at the end of this call, so the handler is taken off before a later
    // transfer could reach it.
    client.progressEvent().Clear();
    // Without a call there is no sender to compare. The count of 0 is returned, and the caller's
    // own check reports it.
    if (counter.calls > 0) {
      EXPECT_EQ(counter.lastSender, &client);
    }
    return counter.calls;
  }

  test::TestServer server_;
};

TEST_F(ClientLifetime, DestroyingAClientFreesItsHandleHeaderListAndCell) {
  auto client = std::make_unique<HttpClient>();
  EXPECT_TRUE(Fetch(*client).TransferComplete());
  const std::weak_ptr<CCurlWraper> holder = client->session().curlHandle();
  const std::weak_ptr<OwnerCell> cell = client->selfCell();
  EXPECT_EQ(holder.use_count(), 1);
  EXPECT_EQ(cell.use_count(), 2);  // the client's and the session's progress event's
  // The list of the last request stays with the holder after the transfer, so destroying the
  // client has both a list and an easy handle to free.
  EXPECT_NE(holder.lock()->lists[0], nullptr);
  client.reset();
  EXPECT_TRUE(holder.expired());
  EXPECT_TRUE(cell.expired());
}

TEST_F(ClientLifetime, ACloneSharesTheHandleAndRelaysToItselfOnceTheSourceIsGone) {
  auto source = std::make_unique<HttpClient>();
  source->SetHeaderValue(3);
  auto clone = std::unique_ptr<HttpClient>(static_cast<HttpClient*>(source->Clone().release()));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->headerValue(), 3);
  EXPECT_EQ(clone->session().curlHandle(), source->session().curlHandle());
  // Two sessions that share a handle are equal, but a client and its clone are not, even with the
  // same handle and header value. A client equals itself.
  EXPECT_FALSE(clone->IsEqual(*source));
  EXPECT_TRUE(clone->IsEqual(*clone));

  const std::weak_ptr<CCurlWraper> holder = source->session().curlHandle();
  // The source runs a transfer first, so the shared handle has already relayed to it. The clone's
  // transfer then has to relay to the clone, with the source destroyed in between.
  EXPECT_GE(ProgressOf(*source), 1);
  source.reset();
  EXPECT_FALSE(holder.expired());
  EXPECT_GE(ProgressOf(*clone), 1);
  clone.reset();
  EXPECT_TRUE(holder.expired());
}

TEST_F(ClientLifetime, CopyFromSharesTheHandleOfAClientThatThenGoes) {
  HttpClient client;
  auto other = std::make_unique<HttpClient>();
  const std::weak_ptr<CCurlWraper> ownHolder = client.session().curlHandle();
  EXPECT_EQ(client.CopyFrom(*other), 1);
  EXPECT_TRUE(ownHolder.expired());
  // Gone before the transfer, so a callback still aimed at it would use freed memory.
  other.reset();
  EXPECT_GE(ProgressOf(client), 1);

  const CurlHandleRef before = client.session().curlHandle();
  // An object of another class is refused with 0, and the client keeps the handle it had.
  EXPECT_EQ(client.CopyFrom(HttpResponse()), 0);
  EXPECT_EQ(client.session().curlHandle(), before);
}

TEST_F(ClientLifetime, ResetTakesTheHandleOfATemporaryClient) {
  HttpClient client;
  client.SetHeaderValue(9);
  EXPECT_TRUE(Fetch(client).TransferComplete());
  const std::weak_ptr<CCurlWraper> oldHolder = client.session().curlHandle();
  client.Reset();
  EXPECT_TRUE(oldHolder.expired());
  EXPECT_EQ(client.headerValue(), 0);
  // A count of 1 shows that the temporary client has let go of the handle and this client is its
  // only owner.
  EXPECT_EQ(client.session().curlHandle().use_count(), 1);
  EXPECT_GE(ProgressOf(client), 1);
}

TEST_F(ClientLifetime, AProgressHandlerWhoseOwnerIsGoneIsNotCalled) {
  HttpClient client;
  auto counter = std::make_unique<ProgressCounter>();
  OwnerRef cell = OwnerCell::Create(counter.get());
  client.progressEvent().Store(&ProgressCounter::Handle, cell);
  // The target is cleared before the counter is destroyed. The event still holds the handler and
  // the cell, but finds no object to call it on.
  cell->ClearTarget();
  counter.reset();
  EXPECT_TRUE(Fetch(client).TransferComplete());
}

}  // namespace
}  // namespace bz
