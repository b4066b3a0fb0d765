// libcurl's process-wide state outlives every other global of the program.
#include "http/curl_global.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "http/http_client.h"
#include "support/test_server.h"

namespace bz {
namespace {

// A global of default priority, as the program's own are. Its destructor runs
// at exit, after every test: if libcurl's clean-up had already run, the
// process ends with a status that fails the test run.
struct UsesLibcurlAtExit {
  UsesLibcurlAtExit() : readyAtStart(CurlGlobalReady()) {}
  ~UsesLibcurlAtExit() {
    if (!CurlGlobalReady()) _exit(3);
    HttpClient lastClient;
  }
  const bool readyAtStart;
};
const UsesLibcurlAtExit gUsesLibcurlAtExit;

TEST(CurlGlobal, IsSetUpBeforeTheProgramsGlobalsAndKeptUntilAfterThem) {
  EXPECT_TRUE(gUsesLibcurlAtExit.readyAtStart);
  EXPECT_TRUE(CurlGlobalReady());
}

// Once the clean-up has begun no easy handle is made, and every operation
// gives up instead of running on a missing handle. Run in a child process,
// which the clean-up ends for; it leaves without exit handlers, which would
// take the early clean-up for a fault.
TEST(CurlGlobalDeathTest, AfterTheCleanUpOperationsGiveUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CurlGlobalTeardown();
        HttpClient client;
        const bool noHandle = client.session().curlHandle()->easyHandle == nullptr;
        const bool setterGaveUp = client.session().SetHeaders({u"A: 1"}) == CURLE_FAILED_INIT;
        const HttpResponse r =
            client.Request(u"http://127.0.0.1:9/", std::nullopt, {}, u"", std::nullopt, u"", u"", u"");
        const bool requestGaveUp = r.transferResult == CURLE_FAILED_INIT && r.headerLines.empty();
        _exit(noHandle && setterGaveUp && requestGaveUp && !CurlGlobalReady() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// A download worker is not waited for: the process may end while its
// transfer runs, over TLS and busy. Ending must not crash.
TEST(CurlGlobalDeathTest, TheProcessEndsCleanlyWithATransferUnderWay) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the leak check at exit waits for the busy threads";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const test::TestCertificates authority = test::TestCertificates::Make();
        // Needed only until the handshake; removed before the exit, which
        // runs no destructor of this scope.
        std::optional<test::TemporaryFile> authorityFile(authority.WriteAuthorityFile());
        auto* server = new test::TestServer(authority);  // still serving at exit
        server->server().Get("/endless", [](const httplib::Request&, httplib::Response& res) {
          res.set_chunked_content_provider("application/octet-stream",
                                           [](size_t, httplib::DataSink& sink) {
                                             static const std::string piece(512, 'x');
                                             return sink.write(piece.data(), piece.size());
                                           });
        });
        server->Start();
        std::atomic<bool> started = false;
        std::thread([&] {
          HttpClient client;
          client.session().TrustOnlyCaFileForTesting(authorityFile->path().string());
          started = true;
          client.Request(Utf8ToUtf16(server->Url("/endless")), std::nullopt, {}, u"",
                         std::nullopt, u"", u"", u"");
        }).detach();
        while (!started || server->Requests().empty()) std::this_thread::yield();
        authorityFile.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace bz
