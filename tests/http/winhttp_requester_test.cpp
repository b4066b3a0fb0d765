/*
 * Runs WinHttpRequester::Fetch against loopback servers and checks both what arrives on the wire
 * and what the caller gets back. FetchTest binds the library functions once for the suite and
 * gives each test its own requester and started server; derived fixtures add handlers that stall,
 * a redirecting search or a proxy. A test registers its routes, fetches, and then reads the
 * requests the server recorded. A failed fetch shows only as an empty body, so several tests also
 * check those records to tell a request that was never sent from one that went wrong. The
 * environment and the trusted authority are process-wide and are changed through scoped objects.
 */
#include "http/winhttp_requester.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/stream.h"
#include "http/winhttp_binding.h"
#include "support/address_space_cap.h"
#include "support/test_server.h"
#include "gzip_body.h"

namespace bz {
namespace {

using test::RecordedRequest;
using test::TestCertificates;
using test::TestServer;

constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/50.0.2661.102 Safari/537.36";
// Compared as one header line: HeaderValues gives one entry per line and does not split at commas.
constexpr char kAccept[] =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";
constexpr char kFormType[] = "application/x-www-form-urlencoded";

// Trusts the throw-away authority of `certificates` through the stand-in
// library's test seam while it lives.
class TrustedAuthority {
 public:
  explicit TrustedAuthority(const TestCertificates& certificates)
      : file_(certificates.WriteAuthorityFile()) {
    // file_ is initialised before this body runs, so the path handed over already names a written
    // file.
    Set(file_.path().c_str());
  }
  // The body runs before file_ is destroyed, so the path is withdrawn while the file still exists.
  ~TrustedAuthority() { Set(nullptr); }

 private:
  // Returns void because ASSERT_NE needs that. A failed lookup therefore leaves only this
  // function, and the constructor carries on with the test marked as failed.
  static void Set(const char* path) {
    using Seam = void (*)(const char*);
    // The function is found by name in the first loaded handle, so BindDllFunctions must have run
    // before; at(0) throws on an empty list.
    const auto seam =
        reinterpret_cast<Seam>(dlsym(loadedLibraries.handles().at(0), "BzWinHttpTestSetCaFile"));
    ASSERT_NE(seam, nullptr);
    seam(path);
  }

  test::TemporaryFile file_;
};

// Sets environment variables while it lives.
class ScopedEnvironment {
 public:
  // Each old value is saved before it is overwritten. The names are kept as bare pointers, so they
  // must outlive the object, as string literals do.
  ScopedEnvironment(std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const auto& [name, value] : values) {
      const char* old = getenv(name);
      // The value is copied because a later setenv may invalidate the pointer from getenv. An
      // unset variable is kept as nullopt, apart from one set to empty text, so that the
      // destructor can remove it again.
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      setenv(name, value.c_str(), 1);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, old] : saved_) old ? setenv(name, old->c_str(), 1) : unsetenv(name);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Repeatable bytes from a linear congruential generator. The content varies along its length, so a
// block that is lost, repeated or swapped on the way makes the comparison fail, which a uniform
// fill would hide.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& c : bytes) {
    // Unsigned arithmetic wraps modulo 2^32 by definition. The top byte is used because the low
    // bits of such a generator repeat after short periods; the first step from 12345 gives 0xD3.
    state = state * 1103515245 + 12345;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

// A URL whose port is bound but not listening: connections are refused, and
// no other test can take the port meanwhile.
class RefusingPort {
 public:
  // The socket is bound but never passed to listen. The port stays reserved until the destructor
  // closes the descriptor, which is also why copying is deleted: two owners would close it twice.
  RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The address was bound with port 0, so the system chose a free one; only after bind can it be
    // read back, in network byte order.
    EXPECT_EQ(getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { close(socket_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/answer"; }

 private:
  int socket_;
  int port_ = 0;
};

void Answer(const httplib::Request&, httplib::Response& response) {
  response.set_content("answer", "text/plain");
}

// A second class in the same protocol, needed to offer CopyFrom an object of a foreign class.
struct OtherObject : Protocol<OtherObject> {
  static constexpr const char* kClassName = "OtherObject";
};

// Gives the requester a non-default header value and null flag first, so that a fresh instance, a
// clone and a reset object can be told apart. CreateInstance starts from defaults, Clone carries
// the 7 over, and Reset returns to 0.
TEST(WinHttpRequester, FillsTheObjectProtocolWithoutMembers) {
  WinHttpRequester requester;
  requester.SetHeaderValue(7);
  requester.SetNullObject(true);
  EXPECT_STREQ(requester.GetClass().name, "WinHttpRequester");
  EXPECT_TRUE(requester.IsKindOf<Object>());

  const auto fresh = requester.CreateInstance();
  ASSERT_TRUE(fresh && fresh->IsKindOf<WinHttpRequester>());
  EXPECT_EQ(fresh->headerValue(), 0);
  EXPECT_FALSE(fresh->IsNullObject());
  EXPECT_EQ(requester.IsEqual(*fresh), 0);

  const auto clone = requester.Clone();
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->headerValue(), 7);
  EXPECT_EQ(requester.IsEqual(*clone), 1);

  OtherObject other;
  // Copying from another class reports 0 and leaves the target as it was, so the 7 must still be
  // there; the copy between two requesters reports 1.
  EXPECT_EQ(requester.CopyFrom(other), 0);
  EXPECT_EQ(requester.headerValue(), 7);
  EXPECT_EQ(fresh->CopyFrom(requester), 1);
  EXPECT_EQ(fresh->headerValue(), 7);

  requester.Reset();
  EXPECT_EQ(requester.headerValue(), 0);
  EXPECT_FALSE(requester.IsNullObject());
  // rfind with position 0 can match only at the start, which makes this a prefix test. The address
  // that follows differs from run to run and is left out.
  EXPECT_EQ(Utf16ToUtf8(requester.ToText()).rfind(
                "无法解析的对象数据,其输出类名为: \"WinHttpRequester\", 地址为: 0x", 0),
            0u);

  MemoryStream stream;
  requester.SaveToStream(stream);
  EXPECT_TRUE(stream.contents().empty());
}

class FetchTest : public ::testing::Test {
 protected:
  // The bindings are shared by the whole suite and released after its last test, so each Fetch and
  // each TrustedAuthority must live between these two calls.
  static void SetUpTestSuite() { BindDllFunctions(loadedLibraries); }
  static void TearDownTestSuite() { ReleaseDllFunctions(loadedLibraries); }

  void SetUp() override {
    httplib::Server& http = server_.server();
    // GET is answered only below "/answer", leaving other paths to the tests' own handlers, while
    // POST, PUT, DELETE and OPTIONS are answered everywhere. TRACE and CONNECT have no handler
    // here; their cases look at the recorded request, not at the answer.
    http.Get("/answer.*", Answer).Post(".*", Answer).Put(".*", Answer);
    http.Delete(".*", Answer).Options(".*", Answer);
    server_.Start();
  }

  Text Url(std::string_view pathAndQuery) const { return ToText(server_.Url(pathAndQuery)); }

  // The one request the server received.
  RecordedRequest OnlyRequest() const {
    // EXPECT_EQ is used since ASSERT_EQ cannot return from a function that yields a value. With no
    // request a blank record is returned, so the caller's comparisons fail instead of front()
    // being called on an empty vector.
    const auto requests = server_.Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? RecordedRequest{} : requests.front();
  }

  WinHttpRequester requester_;
  TestServer server_;
};

// Comparing with a one-element vector checks the number of lines as well as the text, so a default
// line sent twice would fail. The Referer is the fetched URL itself, query included.
TEST_F(FetchTest, SendsTheFixedAgentAndTheDefaultLines) {
  const std::string url = server_.Url("/answer?x=1");
  EXPECT_EQ(requester_.Fetch(ToText(url)).AsStringView(), "answer");

  const RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/answer?x=1");
  EXPECT_EQ(request.HeaderValues("User-Agent"), std::vector<std::string>{kUserAgent});
  EXPECT_EQ(request.HeaderValues("Referer"), std::vector<std::string>{url});
  EXPECT_EQ(request.HeaderValues("Accept"), std::vector<std::string>{kAccept});
  EXPECT_EQ(request.HeaderValues("Accept-Language"), std::vector<std::string>{"zh-cn"});
  EXPECT_EQ(request.HeaderValues("Content-Type"), std::vector<std::string>{kFormType});
  EXPECT_EQ(request.HeaderValue("Host"), "127.0.0.1:" + std::to_string(server_.port()));
  EXPECT_EQ(request.HeaderCount("Cookie"), 0u);
  EXPECT_EQ(request.HeaderCount("Accept-Encoding"), 0u);
  EXPECT_EQ(request.body, "");
}

// An unescaped "#" would begin a fragment, and "&apikey=K" would be lost with it. Sent as "%23" it
// stays inside the page parameter, which the server decodes to "1#x", and apikey still arrives as
// "K".
TEST_F(FetchTest, HashInThePathIsSentEscapedWithTheRestOfTheQuery) {
  server_.server().Get("/api/v1/search", [](const httplib::Request& request,
                                              httplib::Response& response) {
    response.set_content(request.get_param_value("page") + "|" + request.get_param_value("apikey"),
                         "text/plain");
  });
  const ByteBuffer body = requester_.Fetch(Url("/api/v1/search?q=sea&page=1#x&apikey=K"));
  EXPECT_EQ(OnlyRequest().target, "/api/v1/search?q=sea&page=1%23x&apikey=K");
  EXPECT_EQ(body.AsStringView(), "1#x|K");
}

struct HeaderCase {
  const char* why;
  Text extraHeaders;
  Text cookies;
  // Header names with the exact values expected for each, one per line received. An empty list
  // means the header must be absent.
  std::vector<std::pair<std::string, std::vector<std::string>>> received;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's reason instead of the
// raw bytes of the struct.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.why; }

class FetchHeaders : public FetchTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(FetchHeaders, BuildsTheHeaderBlockAsTheServerReceivesIt) {
  const HeaderCase& c = GetParam();
  requester_.Fetch(Url("/answer"), 0, {}, ByteBuffer::Null(), c.extraHeaders, c.cookies);
  const RecordedRequest request = OnlyRequest();
  // Only the names listed in the case are compared; other default lines may be present without
  // being checked.
  for (const auto& [name, values] : c.received)
    EXPECT_EQ(request.HeaderValues(name), values) << name;
}

// "X-Accept: 1" removes the default Accept line, but "Accept-Language: en" does not. Cookie text
// is normally a value that gets its own line, even when it starts with lower-case "cookie:". Text
// holding "Cookie:" in that exact case goes in as it stands: with a leading line feed it becomes a
// line, without one it runs on from Content-Type, the last line before it. The case names become
// test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, FetchHeaders,
    ::testing::Values(
        HeaderCase{"RefererSuppressedIgnoringCase", u"referer: x", u"", {{"Referer", {"x"}}}},
        HeaderCase{"AcceptSuppressedByAnyLineHoldingIt",
                   u"X-Accept: 1",
                   u"",
                   {{"Accept", {}}, {"X-Accept", {"1"}}}},
        HeaderCase{"CallersContentTypeWins",
                   u"content-type: text/plain",
                   u"",
                   {{"Content-Type", {"text/plain"}}}},
        HeaderCase{"CallersLinesMayEndInCarriageReturns",
                   u"Accept-Language: en\r\nX-Two: 2\r\n",
                   u"",
                   {{"Accept-Language", {"en"}}, {"X-Two", {"2"}}, {"Accept", {kAccept}}}},
        HeaderCase{"CookieValueGetsItsLine", u"", u"a=1", {{"Cookie", {"a=1"}}}},
        HeaderCase{"LowerCaseCookieTextIsAValue",
                   u"",
                   u"cookie: a=1",
                   {{"Cookie", {"cookie: a=1"}}}},
        HeaderCase{"CompleteCookieTextBringsItsLineFeed",
                   u"",
                   u"\nCookie: b=2",
                   {{"Cookie", {"b=2"}}, {"Content-Type", {kFormType}}}},
        HeaderCase{"CompleteCookieTextWithoutLineFeedJoinsTheLastLine",
                   u"",
                   u"Cookie: b=2",
                   {{"Cookie", {}}, {"Content-Type", {std::string(kFormType) + "Cookie: b=2"}}}}),
    [](const auto& info) { return std::string(info.param.why); });

struct VerbCase {
  const char* why;
  int32_t verbIndex;
  Text bodyText;
  std::optional<std::string> bodyBytes;  // none: the null buffer
  std::string method;
  std::string body;
};

void PrintTo(const VerbCase& c, std::ostream* out) { *out << c.why; }

class FetchVerbs : public FetchTest, public ::testing::WithParamInterface<VerbCase> {};

TEST_P(FetchVerbs, SendsTheVerbAndItsBody) {
  const VerbCase& c = GetParam();
  // Keeps two inputs apart: nullopt gives the null buffer, while an empty string gives a real
  // buffer of size zero. The table has a case for each, and both fall back to the text.
  const ByteBuffer bytes = c.bodyBytes ? ByteBuffer(*c.bodyBytes) : ByteBuffer::Null();
  requester_.Fetch(Url("/answer"), c.verbIndex, c.bodyText, bytes);
  const RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.method, c.method);
  EXPECT_EQ(request.body, c.body);
}

// Indexes run from 0 (GET) to 7 (CONNECT) and are clamped, so -5 acts as GET and 99 as CONNECT.
// For POST, bytes win over text unless they are null or empty; the text then goes out as UTF-8.
// The body "a\0b" is built with its length of 3, since a plain literal would end at the zero byte
// and hide a truncation.
INSTANTIATE_TEST_SUITE_P(
    Table, FetchVerbs,
    ::testing::Values(
        VerbCase{"GetSendsNoBody", 0, u"text", "xyz", "GET", ""},
        VerbCase{"BelowRangeIsGet", -5, u"text", std::nullopt, "GET", ""},
        VerbCase{"PostSendsBytesNotText", 1, u"ignored", std::string("a\0b", 3), "POST",
                 std::string("a\0b", 3)},
        VerbCase{"PostSendsTextWithoutBytes", 1, u"a=1", std::nullopt, "POST", "a=1"},
        VerbCase{"PostSendsTextAsUtf8ForEmptyBytes", 1, u"汉字", "", "POST", "汉字"},
        VerbCase{"PostWithoutAnyBody", 1, u"", std::nullopt, "POST", ""},
        VerbCase{"Head", 2, u"", std::nullopt, "HEAD", ""},
        VerbCase{"Put", 3, u"p", std::nullopt, "PUT", "p"},
        VerbCase{"Delete", 4, u"d", std::nullopt, "DELETE", "d"},
        VerbCase{"Options", 5, u"", std::nullopt, "OPTIONS", ""},
        VerbCase{"Trace", 6, u"", std::nullopt, "TRACE", ""},
        VerbCase{"Connect", 7, u"", std::nullopt, "CONNECT", ""},
        VerbCase{"AboveRangeIsConnect", 99, u"", std::nullopt, "CONNECT", ""}),
    [](const auto& info) { return std::string(info.param.why); });

// The body is 3 MiB and 123 bytes, so it cannot end on a step boundary: three full steps hold
// 3,145,728 bytes and the remaining 123 force a fourth, giving a capacity of 4,194,304.
TEST_F(FetchTest, BodyAboveOneMebibyteComesBackWhole) {
  const std::string large = Pattern((3 << 20) + 123);
  server_.server().Get("/large", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(large, "application/octet-stream");
  });
  const ByteBuffer body = requester_.Fetch(Url("/large"));
  EXPECT_EQ(body.size(), large.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data; the
  // size check above already reports a length difference.
  EXPECT_TRUE(body.AsStringView() == large);
  EXPECT_EQ(body.capacity(), 4u << 20);  // grown in whole steps of 1 MiB
}

// Zero bytes at `path`: `size` of them, or an endless chunked stream when
// there is no size. Sent from one small block, so the server holds next to
// nothing whatever the client takes in.
void ServeZeros(httplib::Server& server, const std::string& path, std::optional<size_t> size) {
  // Static, so the handlers can use it long after this function has returned, and every route
  // shares the same 64 KiB.
  static const std::string block(64 * 1024, '\0');
  server.Get(path, [size](const httplib::Request&, httplib::Response& response) {
    const auto write = [](size_t, size_t length, httplib::DataSink& sink) {
      // Writes at most one block per call and leaves the rest to later calls by the server
      // library. For a size of 1000 a single call writes 1000 bytes.
      return sink.write(block.data(), std::min(length, block.size()));
    };
    // With a size, the answer announces its length. Without one it is chunked and nothing here
    // ever ends it: the provider keeps succeeding until the client drops the connection and the
    // write fails.
    if (size)
      response.set_content_provider(*size, "application/octet-stream", write);
    else
      response.set_chunked_content_provider("application/octet-stream",
                                            [write](size_t offset, httplib::DataSink& sink) {
                                              return write(offset, block.size(), sink);
                                            });
  });
}

// The bound is inclusive: exactly kBound bytes are returned, and one more discards the whole body
// rather than cutting it short. The endless route announces no length, so there the bound has to
// take effect while the body is being read.
TEST_F(FetchTest, BodyBeyondTheBoundFailsTheRequest) {
  constexpr size_t kBound = WinHttpRequester::kMaxOneShotBodyBytes;
  ServeZeros(server_.server(), "/bound", kBound);
  ServeZeros(server_.server(), "/beyond", kBound + 1);
  ServeZeros(server_.server(), "/endless", std::nullopt);
  EXPECT_EQ(requester_.Fetch(Url("/bound")).size(), kBound);
  EXPECT_TRUE(requester_.Fetch(Url("/beyond")).empty());
  EXPECT_TRUE(requester_.Fetch(Url("/endless")).empty());
}

// The caller's limit is inclusive too: 1000 bytes pass a limit of 1000 and 1001 do not. A limit of
// SIZE_MAX cannot raise the built-in bound, so the smaller of the two decides.
TEST_F(FetchTest, ALimitOfItsOwnBoundsTheBodyBelowTheRequestsBound) {
  ServeZeros(server_.server(), "/page", 1000);
  ServeZeros(server_.server(), "/more", 1001);
  EXPECT_EQ(requester_.Fetch(Url("/page"), {.maxBodyBytes = 1000}).size(), 1000u);
  EXPECT_TRUE(requester_.Fetch(Url("/more"), {.maxBodyBytes = 1000}).empty());
  // Never above the request's own bound.
  ServeZeros(server_.server(), "/beyond", WinHttpRequester::kMaxOneShotBodyBytes + 1);
  EXPECT_TRUE(requester_.Fetch(Url("/beyond"), {.maxBodyBytes = SIZE_MAX}).empty());
}

// A server that takes the request and then says nothing, or trickles a byte
// now and then, until the test lets it go.
class FetchCancelled : public FetchTest {
 protected:
  // Routes are added in the constructor, before SetUp starts the server. Each handler copies the
  // shared future, so several server threads can wait on it without sharing one object.
  FetchCancelled() {
    server_.server().Get("/silent", [over = over_](const httplib::Request&, httplib::Response& response) {
      // Twenty seconds is only a ceiling for a handler that is never released; normally the wait
      // ends when the fixture is destroyed.
      over.wait_for(std::chrono::seconds(20));
      response.set_content("late", "text/plain");
    });
    server_.server().Get("/drip", [over = over_](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain", [over](size_t, httplib::DataSink& sink) {
        sink.write("x", 1);
        // A timeout means the test is still running, so true asks for another byte, about five a
        // second. Once the promise is fulfilled this returns false and the stream stops.
        return over.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout;
      });
    });
  }
  // Runs before the base class destroys server_, so waiting handlers are released before the
  // server is taken down.
  ~FetchCancelled() override { testOver_.set_value(); }

  // Must stay declared before over_, whose initialiser takes the future from this promise; members
  // are initialised in declaration order.
  std::promise<void> testOver_;
  std::shared_future<void> over_ = testOver_.get_future().share();
};

// "/silent" is cancelled while no answer has begun, "/drip" while its body is arriving. Without
// the cancellation the first would return "late" after 20 seconds and fail the check, and the
// second would not end by itself.
TEST_F(FetchCancelled, FromAnotherThreadItEndsTheFetchAtOnceWithAnEmptyBody) {
  for (const char* path : {"/silent", "/drip"}) {
    FetchCancellation cancellation;
    std::thread canceller([&] {
      // Leaves time for the fetch to be under way, so that it is interrupted rather than refused
      // at the start.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      cancellation.Cancel();
    });
    EXPECT_TRUE(requester_.Fetch(Url(path), {.cancellation = &cancellation}).empty()) << path;
    // The thread refers to cancellation, which is local to this loop pass, so it must finish
    // before the pass ends.
    canceller.join();
    EXPECT_TRUE(cancellation.cancelled());
  }
}

// The path is one the server would answer, so the empty body comes from the cancellation alone;
// the empty record shows that no request was sent.
TEST_F(FetchCancelled, OnceCancelledAFetchAsksForNothing) {
  FetchCancellation cancellation;
  cancellation.Cancel();
  EXPECT_TRUE(requester_.Fetch(Url("/answer"), {.cancellation = &cancellation}).empty());
  EXPECT_TRUE(server_.Requests().empty());
}

// One cancellation object may serve several fetches in turn as long as it has not been cancelled.
TEST_F(FetchCancelled, AnUncancelledOneServesFetchAfterFetch) {
  FetchCancellation cancellation;
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(requester_.Fetch(Url("/answer"), {.cancellation = &cancellation}).empty());
  // Each fetch closed its own request: a cancellation now closes nothing.
  cancellation.Cancel();
  EXPECT_EQ(server_.Requests().size(), 3u);
}

TEST_F(FetchTest, EmptyBodyAndFailuresGiveAnEmptyBuffer) {
  server_.server().Get("/empty", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("", "text/plain");
  });
  // A successful answer without content looks the same to the caller as the failures below.
  EXPECT_TRUE(requester_.Fetch(Url("/empty")).empty());

  const RefusingPort refusing;
  EXPECT_TRUE(requester_.Fetch(ToText(refusing.Url())).empty());
  EXPECT_TRUE(requester_.Fetch(u"").empty());
  EXPECT_TRUE(requester_.Fetch(u"http://127.0.0.1?q=1").empty());  // host "127.0.0.1?q=1"
}

// The status code does not decide the result: a 404 with a body gives that body, not an empty
// buffer.
TEST_F(FetchTest, ErrorPageBodyIsReturned) {
  server_.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("not here", "text/html");
  });
  EXPECT_EQ(requester_.Fetch(Url("/missing")).AsStringView(), "not here");
}

TEST_F(FetchTest, UrlWithoutSchemeIsFetchedOverHttp) {
  const std::string hostAndPort = "127.0.0.1:" + std::to_string(server_.port());
  EXPECT_EQ(requester_.Fetch(ToText(hostAndPort + "/answer")).AsStringView(), "answer");
  EXPECT_EQ(OnlyRequest().HeaderValue("Referer"), "http://" + hostAndPort + "/answer");
}

TEST_F(FetchTest, SchemeFurtherOnKeepsTheUrlAsItIs) {
  const std::string url = "127.0.0.1:" + std::to_string(server_.port()) + "/answer?to=http://other/x";
  EXPECT_EQ(requester_.Fetch(ToText(url)).AsStringView(), "answer");
  const RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.target, "/answer?to=http://other/x");
  EXPECT_EQ(request.HeaderValue("Referer"), url);
}

TEST_F(FetchTest, PortThatWouldWrapRoundIsRefused) {
  // Adding 65536 leaves the low 16 bits unchanged: 8080 would become 73616, which truncates back
  // to 8080. A wrapped port would reach this very server, so the empty record below proves the
  // refusal.
  const Text wrapping = u"http://127.0.0.1:" + ToText(std::to_string(server_.port() + 65536)) +
                        u"/answer";
  EXPECT_TRUE(requester_.Fetch(wrapping).empty());
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(FetchTest, LineFeedInTheUrlAddsNoHeaderLine) {
  requester_.Fetch(Url("/answer") + u"\nX-Injected: 1");
  const RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.HeaderCount("X-Injected"), 0u);
  // The line feed becomes "%0A" and the space "%20", so both stay within the request target.
  EXPECT_EQ(request.target, "/answer%0AX-Injected:%201");
  // Sent as "%0A"; the test server decodes escapes in header values.
  EXPECT_EQ(request.HeaderValues("Referer"),
            std::vector<std::string>{server_.Url("/answer") + "\nX-Injected: 1"});
}

// The server labels the body as gzip, yet the caller gets the packed bytes unchanged; unpacking
// them is left to the caller.
TEST_F(FetchTest, BodyIsHandedBackUndecoded) {
  const std::string packed = test::Gzip(std::string(5000, 'z'));
  server_.server().Get("/packed", [&](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "gzip");
    response.set_content(packed, "text/plain");
  });
  EXPECT_TRUE(requester_.Fetch(Url("/packed")).AsStringView() == packed);
}

TEST_F(FetchTest, RedirectIsFollowed) {
  server_.server().Get("/from", [](const httplib::Request&, httplib::Response& response) {
    // The target falls under the fixture's "/answer.*" route, so no further handler is needed.
    response.set_redirect("/answer-after-redirect");
  });
  EXPECT_EQ(requester_.Fetch(Url("/from")).AsStringView(), "answer");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].path, "/answer-after-redirect");
}

TEST_F(FetchTest, HttpsIsFetchedFromATrustedServer) {
  const TestCertificates certificates = TestCertificates::Make();
  TestServer secure(certificates);
  secure.server().Get("/", Answer);
  secure.Start();
  // The authority must be installed before the fetch, or the generated certificate would be
  // refused as in the kSystemStore case below.
  const TrustedAuthority trust(certificates);

  EXPECT_EQ(requester_.Fetch(ToText(secure.BaseUrl())).AsStringView(), "answer");
  const auto requests = secure.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The base URL has no path, so "/" is requested, while the Referer repeats the URL without
  // adding the slash.
  EXPECT_EQ(requests[0].target, "/");
  EXPECT_EQ(requests[0].HeaderValue("Referer"), secure.BaseUrl());
}

// What is wrong with the certificate in each case. For kSystemStore no extra authority is
// installed, so the issuer is simply unknown.
enum class Trust { kSystemStore, kOtherAuthority, kSelfSigned, kOtherHostName };

std::string TrustName(Trust trust) {
  switch (trust) {
    case Trust::kSystemStore: return "SystemStore";
    case Trust::kOtherAuthority: return "OtherAuthority";
    case Trust::kSelfSigned: return "SelfSigned";
    case Trust::kOtherHostName: return "OtherHostName";
  }
  return {};
}

class FetchUntrusted : public FetchTest, public ::testing::WithParamInterface<Trust> {};

// Each case has its own reason to fail. kOtherHostName trusts the right authority, leaving only
// the name mismatch; kOtherAuthority and kSelfSigned install a freshly made authority that did not
// issue the served certificate.
TEST_P(FetchUntrusted, UntrustedCertificateIsRefused) {
  const Trust trust = GetParam();
  const TestCertificates served = trust == Trust::kSelfSigned ? TestCertificates::MakeSelfSigned()
                                  : trust == Trust::kOtherHostName
                                      ? TestCertificates::MakeFor("DNS:other.example")
                                      : TestCertificates::Make();
  TestServer secure(served);
  secure.server().Get("/", Answer);
  secure.Start();
  std::optional<TrustedAuthority> trusted;
  if (trust == Trust::kOtherHostName) trusted.emplace(served);
  if (trust == Trust::kOtherAuthority || trust == Trust::kSelfSigned)
    trusted.emplace(TestCertificates::Make());

  EXPECT_TRUE(requester_.Fetch(ToText(secure.BaseUrl())).empty());
  // The connection is given up during the TLS handshake, before any request line or header reaches
  // the server.
  EXPECT_TRUE(secure.Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FetchUntrusted,
                         ::testing::Values(Trust::kSystemStore, Trust::kOtherAuthority,
                                           Trust::kSelfSigned, Trust::kOtherHostName),
                         [](const auto& info) { return TrustName(info.param); });

TEST_F(FetchTest, RedirectFromHttpsDownToHttpIsNotFollowed) {
  const TestCertificates certificates = TestCertificates::Make();
  TestServer secure(certificates);
  const std::string plainUrl = server_.Url("/answer");
  secure.server().Get("/", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(plainUrl);
    // The redirect carries a body of its own, which is what the fetch returns when it does not
    // follow. The fixture's plain server would have answered "answer" and recorded a request.
    response.set_content("moved", "text/plain");
  });
  secure.Start();
  const TrustedAuthority trust(certificates);

  EXPECT_EQ(requester_.Fetch(ToText(secure.BaseUrl() + "/")).AsStringView(), "moved");
  EXPECT_TRUE(server_.Requests().empty());
}

// A search URL whose query holds the API key, and what the hosts a redirect
// leads to make of it.
constexpr char kSearchQuery[] =
    "/api/v1/search?categories=111&purity=100&sorting=toplist&order=desc&page=1&apikey=CKsecret7";
// Must equal the apikey value in kSearchQuery; with any other text HoldsTheKey would find nothing
// and its checks would pass without testing anything.
constexpr char kKey[] = "CKsecret7";

// Searches the request target and the raw header lines, so the key is noticed in whichever header
// it travels, not just in the Referer.
bool HoldsTheKey(const RecordedRequest& request) {
  return request.target.find(kKey) != std::string::npos ||
         std::any_of(request.headerLines.begin(), request.headerLines.end(),
                     [](const std::string& line) { return line.find(kKey) != std::string::npos; });
}

void Landing(const httplib::Request&, httplib::Response& response) {
  // Differs from the text of Answer, so "landed" in a result proves that the redirect reached this
  // handler.
  response.set_content("landed", "text/plain");
}

class FetchRedirected : public FetchTest {
 protected:
  // The search on server_ answers with a redirect to `location`.
  void RedirectSearchTo(const std::string& location) {
    // The location is captured by value because the handler runs after this call has returned.
    server_.server().Get("/api/v1/search", [location](const httplib::Request&,
                                                      httplib::Response& response) {
      response.set_redirect(location);
    });
  }
  std::string SearchUrl() const { return server_.Url(kSearchQuery); }
  // The trailing slash belongs to the expected Referer: scheme, host and port followed by the root
  // path.
  std::string Origin() const { return server_.BaseUrl() + "/"; }
};

enum class OtherOrigin { kOtherPort, kOtherScheme };

class FetchRedirectedElsewhere : public FetchRedirected,
                                 public ::testing::WithParamInterface<OtherOrigin> {};

TEST_P(FetchRedirectedElsewhere, AnotherOriginGetsNoTraceOfTheKey) {
  const TestCertificates certificates = TestCertificates::Make();
  // Optionals let the two cases build the server differently, with or without certificates, and
  // install an authority only for the TLS one.
  std::optional<TestServer> other;
  std::optional<TrustedAuthority> trust;
  if (GetParam() == OtherOrigin::kOtherScheme) {
    other.emplace(certificates);
    trust.emplace(certificates);
  } else {
    other.emplace();
  }
  other->server().Get("/landing", Landing);
  other->Start();
  RedirectSearchTo(other->Url("/landing?from=search"));
  EXPECT_EQ(requester_.Fetch(ToText(SearchUrl())).AsStringView(), "landed");

  const auto requests = other->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/landing?from=search");
  EXPECT_FALSE(HoldsTheKey(requests[0]));
  EXPECT_EQ(requests[0].HeaderValues("Referer"), std::vector<std::string>{Origin()})
      << "only the origin, as browsers send it to another origin";
  EXPECT_EQ(requests[0].HeaderValue("Accept-Language"), "zh-cn") << "the other lines go along";
}

INSTANTIATE_TEST_SUITE_P(Cases, FetchRedirectedElsewhere,
                         ::testing::Values(OtherOrigin::kOtherPort, OtherOrigin::kOtherScheme),
                         [](const auto& info) {
                           return info.param == OtherOrigin::kOtherPort ? "OtherPort"
                                                                        : "OtherScheme";
                         });

// The chain is search, then "/step" on the same server, then "/landing" on another. The second
// request still carries the full search URL as Referer, key included; the third crosses to another
// origin and gets only the origin of the first server.
TEST_F(FetchRedirected, SameOriginKeepsTheWholeRefererUntilTheChainLeavesIt) {
  TestServer other;
  other.server().Get("/landing", Landing);
  other.Start();
  RedirectSearchTo("/step");
  server_.server().Get("/step", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(other.Url("/landing"));
  });
  EXPECT_EQ(requester_.Fetch(ToText(SearchUrl())).AsStringView(), "landed");

  const auto here = server_.Requests();
  ASSERT_EQ(here.size(), 2u);
  EXPECT_EQ(here[1].path, "/step");
  EXPECT_EQ(here[1].HeaderValues("Referer"), std::vector<std::string>{SearchUrl()});
  const auto there = other.Requests();
  ASSERT_EQ(there.size(), 1u);
  EXPECT_FALSE(HoldsTheKey(there[0]));
  EXPECT_EQ(there[0].HeaderValues("Referer"), std::vector<std::string>{Origin()});
}

struct ProxyCase {
  const char* why;
  Text bypass;
  bool throughProxy;
};

void PrintTo(const ProxyCase& c, std::ostream* out) { *out << c.why; }

class FetchThroughProxy : public FetchTest {
 protected:
  void SetUp() override {
    // The base SetUp must run as well, because it starts server_, the direct destination. The
    // proxy answers any GET with its own text and forwards nothing, so the body alone tells which
    // way the request went.
    FetchTest::SetUp();
    proxy_.server().Get(".*", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("from the proxy", "text/plain");
    });
    proxy_.Start();
  }
  Text ProxyAddress() const { return u"127.0.0.1:" + ToText(std::to_string(proxy_.port())); }

  TestServer proxy_;
};

class FetchProxy : public FetchThroughProxy, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(FetchProxy, ProxyArgumentIsHonouredWithItsBypassList) {
  const ProxyCase& c = GetParam();
  // A no_proxy of the environment must not change the choice either.
  const ScopedEnvironment environment({{"no_proxy", "127.0.0.1"}, {"NO_PROXY", "127.0.0.1"}});
  // The proxy and its bypass list are the last two arguments, so the ones between must be spelled
  // out with neutral values.
  const ByteBuffer body = requester_.Fetch(Url("/answer?x=1"), 0, {}, ByteBuffer::Null(), {}, {},
                                           ProxyAddress(), c.bypass);
  if (c.throughProxy) {
    EXPECT_EQ(body.AsStringView(), "from the proxy");
    ASSERT_EQ(proxy_.Requests().size(), 1u);
    EXPECT_EQ(proxy_.Requests()[0].target, server_.Url("/answer?x=1"));  // absolute form
    EXPECT_TRUE(server_.Requests().empty());
  } else {
    EXPECT_EQ(body.AsStringView(), "answer");
    EXPECT_TRUE(proxy_.Requests().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FetchProxy,
                         ::testing::Values(ProxyCase{"NoBypass", u"", true},
                                           ProxyCase{"LocalNamesOnly", u"<local>", true},
                                           ProxyCase{"OtherHost", u"example.org", true},
                                           ProxyCase{"ExactHost", u"127.0.0.1", false},
                                           ProxyCase{"Wildcard", u"other; 127.0.*", false}),
                         [](const auto& info) { return std::string(info.param.why); });

// Both spellings of the variables are set because libraries differ in which they read. Without a
// proxy argument the request must go straight to server_.
TEST_F(FetchThroughProxy, ProxyEnvironmentIsIgnoredWithoutAProxyArgument) {
  const std::string proxyUrl = proxy_.BaseUrl();
  const ScopedEnvironment environment({{"http_proxy", proxyUrl},
                                       {"HTTP_PROXY", proxyUrl},
                                       {"https_proxy", proxyUrl},
                                       {"ALL_PROXY", proxyUrl},
                                       {"all_proxy", proxyUrl}});
  EXPECT_EQ(requester_.Fetch(Url("/answer")).AsStringView(), "answer");
  EXPECT_TRUE(proxy_.Requests().empty());
}

// A body buffer that cannot grow ends the process with exit code -1 (status
// 255), as every failed allocation of the program's own objects does; no
// exception leaves the request.
using FetchDeathTest = FetchTest;

TEST_F(FetchDeathTest, BodyBufferThatCannotGrowEndsTheProcess) {
  if (!test::kCanCapAddressSpace) GTEST_SKIP() << "the sanitizers need the address space";
  // The server already has threads running, and a plain fork would copy only the calling one. In
  // this style the child starts the test program anew and runs this test up to the statement
  // below, so it has a working server of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ServeZeros(server_.server(), "/large", size_t{48} << 20);
  // The exit codes keep the outcomes apart: 1 means the preparation failed, 0 means the large
  // fetch returned normally, and only 255 passes. The cap is set after the first fetch, and its 16
  // MiB are well below the 48 MiB body, so growing the buffer has to fail.
  EXPECT_EXIT(
      {
        // A first answer, so that the server has made all its threads.
        if (requester_.Fetch(Url("/answer")).empty()) _exit(1);
        if (!test::CapAddressSpace(size_t{16} << 20)) _exit(1);
        requester_.Fetch(Url("/large"));
        _exit(0);
      },
      testing::ExitedWithCode(255), "");
}

}  // namespace
}  // namespace bz
