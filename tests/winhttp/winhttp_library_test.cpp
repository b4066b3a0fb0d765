// The stand-in system HTTP library through its exported functions.

#include "winhttp/winhttp_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/text.h"
#include "support/test_server.h"

namespace {

using bz::test::RecordedRequest;
using bz::test::TestServer;

// What a whole series of reads gave. The flag belongs to the read that reported 0 bytes, so it
// tells a complete body (true) from one that broke off or never came (false).
struct ReadResult {
  std::string body;
  bool lastReadSucceeded = false;
};

// Handles of one exchange, closed in any order the test likes.
class Exchange {
 public:
  // Opens the three handles in the order they depend on each other. The server must already be
  // started, because its port is read here. No result is checked, so a test that needs a valid
  // request asserts on request() itself.
  Exchange(const TestServer& server, const char16_t* verb, const char16_t* path,
           const char16_t* const* acceptTypes = nullptr, const char16_t* referrer = u"") {
    session_ = WinHttpOpen(u"agent", WINHTTP_ACCESS_TYPE_NO_PROXY, u"", u"", 0);
    connection_ = WinHttpConnect(session_, u"127.0.0.1", static_cast<uint16_t>(server.port()), 0);
    request_ = WinHttpOpenRequest(connection_, verb, path, u"HTTP/1.1", referrer, acceptTypes, 0);
  }
  // Closes the request before its parents and skips null handles. The results are ignored because
  // a test may have closed the request already, in which case the library just answers 0.
  ~Exchange() {
    for (BzHttpHandle handle : {request_, connection_, session_})
      if (handle != nullptr) WinHttpCloseHandle(handle);
  }

  BzHttpHandle request() const { return request_; }

  // Clears both members afterwards so that the destructor does not close them a second time. The
  // request stays open and usable.
  void CloseParents() {
    EXPECT_EQ(WinHttpCloseHandle(session_), 1);
    EXPECT_EQ(WinHttpCloseHandle(connection_), 1);
    session_ = connection_ = nullptr;
  }

  // The body's size is given both as the length passed now and as the total, since the library
  // refuses a total that would need later writes. An empty body goes as a null pointer with length
  // 0.
  bool Send(const std::u16string& headers = u"", const std::string& body = "") {
    return WinHttpSendRequest(request_, headers.c_str(), static_cast<uint32_t>(headers.size()),
                              body.empty() ? nullptr : body.data(),
                              static_cast<uint32_t>(body.size()),
                              static_cast<uint32_t>(body.size()), 0) == 1;
  }

  // Reads in pieces of `piece` bytes until a read gives 0.
  ReadResult ReadAll(uint32_t piece = 1024) {
    ReadResult result;
    std::string buffer(piece, '\0');
    for (;;) {
      // Starts at a value other than 0, so the loop ends only when the library itself writes 0.
      uint32_t count = 99;
      result.lastReadSucceeded = WinHttpReadData(request_, buffer.data(), piece, &count) == 1;
      // The count alone ends the loop, so a failing read must set it to 0 as well. The flag then
      // still holds that read's result.
      if (count == 0) return result;
      result.body.append(buffer, 0, count);
    }
  }

  // Ignores the results of sending and receiving: after a failure there, the first read reports 0
  // bytes and fails, so the caller sees an empty body and a false flag.
  ReadResult Fetch(const std::u16string& headers = u"", const std::string& body = "") {
    Send(headers, body);
    WinHttpReceiveResponse(request_, nullptr);
    return ReadAll();
  }

 private:
  BzHttpHandle session_ = nullptr;
  BzHttpHandle connection_ = nullptr;
  BzHttpHandle request_ = nullptr;
};

// Starts a local server with two common routes. Tests add further routes to the running server,
// and must do so before sending the request that needs them.
class WinHttpLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("hello", "text/plain");
    });
    server_.server().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.body, "text/plain");
    });
    server_.Start();
  }

  TestServer server_;
};

TEST_F(WinHttpLibrary, BadArgumentsGiveNullHandlesAndFalse) {
  // The final argument must be 0; flags are not supported here.
  EXPECT_EQ(WinHttpOpen(u"a", WINHTTP_ACCESS_TYPE_NO_PROXY, u"", u"", 1), nullptr);
  EXPECT_EQ(WinHttpOpen(u"a", 0, u"", u"", 0), nullptr);
  // A named proxy needs at least one usable entry, so both an empty list and a list with only a
  // malformed entry are refused.
  EXPECT_EQ(WinHttpOpen(u"a", WINHTTP_ACCESS_TYPE_NAMED_PROXY, u"", u"", 0), nullptr);
  EXPECT_EQ(WinHttpOpen(u"a", WINHTTP_ACCESS_TYPE_NAMED_PROXY, u"bad/proxy", u"", 0), nullptr);
  // A line break in the agent would otherwise end its header line and begin another one.
  EXPECT_EQ(WinHttpOpen(u"a\r\nX: 1", WINHTTP_ACCESS_TYPE_NO_PROXY, u"", u"", 0), nullptr);

  BzHttpHandle session = WinHttpOpen(u"a", WINHTTP_ACCESS_TYPE_NO_PROXY, u"", u"", 0);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(WinHttpConnect(nullptr, u"127.0.0.1", 80, 0), nullptr);
  // Each of these carries a part of a URL that does not belong in a host name, apart from the
  // empty one.
  for (const char16_t* host : {u"", u"host?q=1", u"a/b", u"user@host", u"a:1"})
    EXPECT_EQ(WinHttpConnect(session, host, 80, 0), nullptr) << bz::Utf16ToUtf8(host);

  BzHttpHandle connection = WinHttpConnect(session, u"127.0.0.1", 80, 0);
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(WinHttpOpenRequest(session, u"GET", u"/", u"HTTP/1.1", u"", nullptr, 0), nullptr)
      << "a session is no connection";
  EXPECT_EQ(WinHttpOpenRequest(connection, u"GE T", u"/", u"HTTP/1.1", u"", nullptr, 0), nullptr);
  EXPECT_EQ(WinHttpOpenRequest(connection, u"GET", u"/", u"HTTP/2", u"", nullptr, 0), nullptr);
  EXPECT_EQ(WinHttpOpenRequest(connection, u"GET", u"/", u"HTTP/1.1", u"x\ny", nullptr, 0),
            nullptr);

  // A null version is accepted, unlike the HTTP/2 asked for above.
  BzHttpHandle request = WinHttpOpenRequest(connection, u"GET", u"/", nullptr, u"", nullptr, 0);
  ASSERT_NE(request, nullptr);
  // Set to 7 so that the 0 expected below has to come from the library, even though the read
  // fails.
  uint32_t count = 7;
  char buffer[16];
  EXPECT_EQ(WinHttpReadData(request, buffer, sizeof buffer, &count), 0) << "nothing was sent";
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(WinHttpReceiveResponse(request, nullptr), 0);
  EXPECT_EQ(WinHttpSendRequest(request, u"NoColon", 7, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(WinHttpSendRequest(request, u"", 0, "ab", 2, 5, 0), 0) << "no later writes";
  // A null body with a length of 2 is refused.
  EXPECT_EQ(WinHttpSendRequest(request, u"", 0, nullptr, 2, 2, 0), 0);
  EXPECT_EQ(WinHttpSetOption(request, 2, nullptr, 0), 0);

  // A closed handle must still be recognised as closed: the second close answers 0, and so does
  // the read after this loop.
  for (BzHttpHandle handle : {request, connection, session}) {
    EXPECT_EQ(WinHttpCloseHandle(handle), 1);
    EXPECT_EQ(WinHttpCloseHandle(handle), 0) << "closed twice";
  }
  count = 7;
  EXPECT_EQ(WinHttpReadData(request, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(count, 0u);
}

TEST_F(WinHttpLibrary, RequestOutlivesItsSessionAndConnection) {
  Exchange exchange(server_, u"GET", u"/hello");
  ASSERT_NE(exchange.request(), nullptr);
  // Closed before anything is sent, so the request must keep for itself what it needs from its
  // session and connection.
  exchange.CloseParents();
  const ReadResult result = exchange.Fetch();
  EXPECT_EQ(result.body, "hello");
  EXPECT_TRUE(result.lastReadSucceeded);
}

TEST_F(WinHttpLibrary, BodyIsHandedOutAsItArrives) {
  std::promise<void> firstPartRead;
  // Shared so that the content provider can hold its own copy; it runs after the route's handler
  // has returned.
  std::shared_future<void> released = firstPartRead.get_future().share();
  server_.server().Get("/stream", [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [released](size_t offset,
                                                                   httplib::DataSink& sink) {
      // The offset counts the bytes sent so far: 0 in the first call and 10 in the second.
      if (offset == 0) {
        sink.write("first part", 10);
      } else {
        // Bounded, so that a library that waits for the whole body fails
        // the test instead of hanging it.
        released.wait_for(std::chrono::seconds(20));
        sink.write("second part", 11);
        sink.done();
      }
      return true;
    });
  });
  Exchange exchange(server_, u"GET", u"/stream");
  ASSERT_TRUE(exchange.Send());
  ASSERT_EQ(WinHttpReceiveResponse(exchange.request(), nullptr), 1);
  char buffer[64];
  uint32_t count = 0;
  // The buffer has room for both parts, 10 and 11 bytes, so getting just the first shows that a
  // read does not wait for the buffer to fill.
  ASSERT_EQ(WinHttpReadData(exchange.request(), buffer, sizeof buffer, &count), 1);
  EXPECT_EQ(std::string(buffer, count), "first part");
  EXPECT_EQ(released.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the first part came before the server sent the rest";
  // Lets the provider send the rest. It has to come before ReadAll, which would otherwise wait out
  // the provider's 20 seconds.
  firstPartRead.set_value();
  EXPECT_EQ(exchange.ReadAll().body, "second part");
}

TEST_F(WinHttpLibrary, BrokenBodyEndsWithCountZeroAndFalse) {
  server_.server().Get("/broken", [](const httplib::Request&, httplib::Response& response) {
    // Announces 100,000 bytes but sends 5,000, so the client can tell that the body is incomplete.
    response.set_content_provider(100'000, "application/octet-stream",
                                  [](size_t offset, size_t, httplib::DataSink& sink) {
                                    if (offset > 0) return false;  // the connection is dropped
                                    const std::string part(5000, 'b');
                                    sink.write(part.data(), part.size());
                                    return true;
                                  });
  });
  Exchange exchange(server_, u"GET", u"/broken");
  const ReadResult result = exchange.Fetch();
  // The bytes that arrived before the break are still handed out; the failure shows only in the
  // read after them.
  EXPECT_EQ(result.body, std::string(5000, 'b'));
  EXPECT_FALSE(result.lastReadSucceeded);
  // The failure lasts: another read fails too and again writes 0 over the 5.
  uint32_t count = 5;
  char buffer[16];
  EXPECT_EQ(WinHttpReadData(exchange.request(), buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(count, 0u);
}

// A server that takes the request and says nothing until the test ends
// (bounded, so that a library that keeps waiting fails instead of hanging).
TEST_F(WinHttpLibrary, ClosingARequestOnAnotherThreadEndsTheCallWaitingOnIt) {
  std::promise<void> testOver;
  std::shared_future<void> over = testOver.get_future().share();
  // Holds back even the response's headers, so the client is left waiting for the answer to begin.
  server_.server().Get("/silent", [over](const httplib::Request&, httplib::Response& response) {
    over.wait_for(std::chrono::seconds(20));
    response.set_content("late", "text/plain");
  });
  // Answers at once and then sends one byte about every 200 ms, so here the close comes while the
  // body is being read. The provider returns true until the test is over, and the false after that
  // ends the response.
  server_.server().Get("/drip", [over](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [over](size_t, httplib::DataSink& sink) {
      sink.write("x", 1);
      return over.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout;
    });
  });
  for (const char16_t* path : {u"/silent", u"/drip"}) {
    Exchange exchange(server_, u"GET", path);
    std::promise<void> closed;
    // The handle is captured by value, so the thread works with its own copy while the main thread
    // uses the exchange.
    std::thread closer([&, request = exchange.request()] {
      // Gives the main thread time to enter the call that is to be interrupted.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      EXPECT_EQ(WinHttpCloseHandle(request), 1);
      closed.set_value();
    });
    // The whole exchange, as the one-shot request makes it; it ends with the
    // close, far inside the library's 30 s of silence.
    exchange.Send();
    // Not checked, because the two paths differ: /silent is still waiting for its headers when the
    // close comes, while /drip may already have received them.
    WinHttpReceiveResponse(exchange.request(), nullptr);
    const ReadResult result = exchange.ReadAll();
    // For /drip some bytes may have arrived, so the body is left unchecked. What counts is that
    // the reading ends as a failure and not as a complete body.
    EXPECT_FALSE(result.lastReadSucceeded);
    EXPECT_EQ(closed.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // Must come before the end of this round, since the thread uses the local promise and a
    // std::thread that is still joinable ends the program when destroyed.
    closer.join();
    // Closed already: the exchange's own close is refused.
    EXPECT_EQ(WinHttpCloseHandle(exchange.request()), 0);
  }
  // Releases the handlers of both routes, so that the server's threads can finish.
  testOver.set_value();
}

TEST_F(WinHttpLibrary, SendsOnlyWhatTheCallerGave) {
  const std::string body(2 << 20, 'p');  // large enough for libcurl to want "Expect"
  Exchange exchange(server_, u"POST", u"/echo");
  const ReadResult result = exchange.Fetch(u"X-One: 1", body);
  // Compared inside EXPECT_TRUE so that a failure does not print two bodies of 2 MiB each.
  EXPECT_TRUE(result.body == body);

  const RecordedRequest request = server_.Requests().at(0);
  EXPECT_TRUE(request.body == body);
  EXPECT_EQ(request.HeaderValue("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(request.HeaderValue("X-One"), "1");
  EXPECT_EQ(request.HeaderValue("User-Agent"), "agent");
  // libcurl adds Accept, Expect and a form Content-Type to such a POST by itself, so the library
  // has to suppress them.
  for (const char* absent : {"Accept", "Expect", "Content-Type", "Accept-Encoding", "Referer"})
    EXPECT_EQ(request.HeaderCount(absent), 0u) << absent;
}

TEST_F(WinHttpLibrary, AcceptTypesMakeOneAcceptLine) {
  // The list ends at the null pointer. Its entries are joined with a comma and a blank into a
  // single header line.
  const char16_t* const types[] = {u"text/html", u"image/*", nullptr};
  Exchange exchange(server_, u"GET", u"/hello", types);
  EXPECT_EQ(exchange.Fetch().body, "hello");
  EXPECT_EQ(server_.Requests().at(0).HeaderValues("Accept"),
            std::vector<std::string>{"text/html, image/*"});
}

// One chain of redirects: the first verb, the status each hop answers with, and the number of hops
// before the final page. The last two fields describe the request that reaches that page and are
// not looked at when arrives is false.
struct RedirectCase {
  const char* why;
  const char16_t* verb;
  int status;
  int hops;
  bool arrives;
  std::string methodThere;
  std::string bodyThere;
};

void PrintTo(const RedirectCase& c, std::ostream* out) { *out << c.why; }

// Takes WithParamInterface because the fixture already derives from Test; TestWithParam would
// bring in Test a second time.
class WinHttpRedirects : public WinHttpLibrary, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(WinHttpRedirects, FollowsLikeTheSystemLibrary) {
  const RedirectCase& c = GetParam();
  // Counts down through the path: /hop/2 leads to /hop/1, then to /hop/0, which answers with the
  // final page. Ten hops therefore make eleven requests.
  const auto hop = [&c](const httplib::Request& request, httplib::Response& response) {
    const int left = std::stoi(request.matches[1]);
    if (left > 0) {
      response.set_redirect("/hop/" + std::to_string(left - 1), c.status);
      // Gives each redirect a body of its own, which must never turn up in what the caller reads.
      response.set_content("moving", "text/plain");
    } else {
      response.set_content("arrived", "text/plain");
    }
  };
  // Both verbs are routed to the same handler because a 302 or 303 turns the POST into a GET on
  // the way.
  server_.server().Get(R"(/hop/(\d+))", hop).Post(R"(/hop/(\d+))", hop);
  Exchange exchange(server_, c.verb, (u"/hop/" + bz::ToText(std::to_string(c.hops))).c_str());
  const ReadResult result = exchange.Fetch(u"", std::u16string(c.verb) == u"POST" ? "form" : "");

  // After too many hops the caller gets no body at all, not even that of the last redirect, and
  // the read fails.
  EXPECT_EQ(result.body, c.arrives ? "arrived" : "");
  EXPECT_EQ(result.lastReadSucceeded, c.arrives);
  const auto requests = server_.Requests();
  ASSERT_FALSE(requests.empty());
  if (c.arrives) {
    EXPECT_EQ(requests.back().method, c.methodThere);
    EXPECT_EQ(requests.back().body, c.bodyThere);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WinHttpRedirects,
    ::testing::Values(RedirectCase{"TenHopsAreFollowed", u"GET", 302, 10, true, "GET", ""},
                      RedirectCase{"ElevenAreTooMany", u"GET", 302, 11, false, "", ""},
                      RedirectCase{"SeeOtherTurnsPostIntoGet", u"POST", 303, 1, true, "GET", ""},
                      RedirectCase{"FoundTurnsPostIntoGet", u"POST", 302, 1, true, "GET", ""},
                      RedirectCase{"TemporaryRepeatsThePost", u"POST", 307, 1, true, "POST",
                                   "form"},
                      RedirectCase{"PermanentRepeatsThePost", u"POST", 308, 1, true, "POST",
                                   "form"}),
    [](const auto& info) { return std::string(info.param.why); });

// One way of giving a referrer. Each row fills either the argument or the header line, not both.
struct RefererCase {
  const char* why;
  std::u16string referrer;      // WinHttpOpenRequest's argument
  std::u16string refererValue;  // of a Referer line in the header block, "" for none
  std::vector<std::string> elsewhere;  // the Referer values another origin receives
};

void PrintTo(const RefererCase& c, std::ostream* out) { *out << c.why; }

class WinHttpRefererAcrossOrigins : public WinHttpLibrary,
                                    public ::testing::WithParamInterface<RefererCase> {};

TEST_P(WinHttpRefererAcrossOrigins, NamesOnlyItsOriginThere) {
  const RefererCase& c = GetParam();
  // A second server on the same address has another port, and that alone makes it another origin.
  TestServer other;
  other.server().Get("/landing", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("landed", "text/plain");
  });
  other.Start();
  server_.server().Get("/go", [&other](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(other.Url("/landing"));
  });
  Exchange exchange(server_, u"GET", u"/go", nullptr, c.referrer.c_str());
  // Without a value no header line is sent at all, so the argument is the sole source of the
  // Referer.
  const std::u16string headers = c.refererValue.empty() ? u"" : u"Referer: " + c.refererValue;
  EXPECT_EQ(exchange.Fetch(headers).body, "landed");

  // The value the first server should see, from whichever of the two sources the row fills.
  const std::u16string given = c.refererValue.empty() ? c.referrer : c.refererValue;
  EXPECT_EQ(server_.Requests().at(0).HeaderValues("Referer"),
            std::vector<std::string>{bz::Utf16ToUtf8(given)})
      << "the first request's own origin gets it whole";
  EXPECT_EQ(other.Requests().at(0).HeaderValues("Referer"), c.elsewhere);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WinHttpRefererAcrossOrigins,
    ::testing::Values(
        RefererCase{"HeaderLine", u"", u"http://127.0.0.1:8/a/b?key=K#f", {"http://127.0.0.1:8/"}},
        RefererCase{"DefaultPortLeftOut", u"", u"https://host.example:443/a?key=K",
                    {"https://host.example/"}},
        RefererCase{"NoUrlIsLeftOut", u"", u"key=K", {}},
        RefererCase{"ReferrerArgument", u"http://127.0.0.1:8/a?key=K", u"",
                    {"http://127.0.0.1:8/"}}),
    [](const auto& info) { return std::string(info.param.why); });

}  // namespace
