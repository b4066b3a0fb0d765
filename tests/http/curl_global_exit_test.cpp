// Whether the clean-up at exit hands libcurl's state back: only when no easy
// handle lives, since a download worker that is not waited for may still be
// inside a transfer. The program's calls of curl_global_cleanup are counted
// here on their way to libcurl; each case runs in a child process of its
// own, as the clean-up happens once per process.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "http/curl_global.h"
#include "http/http_client.h"
#include "slow_answers.h"

namespace {

std::atomic<int> gCleanups = 0;

}  // namespace

extern "C" void curl_global_cleanup() {
  ++gCleanups;
  using Cleanup = void (*)();
  static const auto libcurls = reinterpret_cast<Cleanup>(dlsym(RTLD_NEXT, "curl_global_cleanup"));
  libcurls();
}

namespace bz {
namespace {

class CurlGlobalExitDeathTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CurlGlobalExitDeathTest, WithoutAHandleTheStateIsCleanedUp) {
  EXPECT_EXIT(
      {
        { HttpClient finished; }
        CurlGlobalTeardown();
        _exit(gCleanups == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(CurlGlobalExitDeathTest, WhileATransferRunsTheStateIsLeftToTheSystem) {
  EXPECT_EXIT(
      {
        auto* gate = new test::Gate;  // never opened: the transfer runs on
        auto* server = new test::TestServer;
        test::ServeSilence(*server, "/silent", *gate);
        server->Start();
        std::thread([server] {
          HttpClient worker;
          worker.Request(Utf8ToUtf16(server->Url("/silent")), std::nullopt, {}, u"",
                         std::nullopt, u"", u"", u"");
        }).detach();
        while (server->Requests().empty()) std::this_thread::yield();
        CurlGlobalTeardown();
        _exit(gCleanups == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace bz
