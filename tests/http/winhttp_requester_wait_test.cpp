// The one-shot request against servers that are slow or fall silent: the
// system library's receive time-out is 30 s without a single byte, not an
// average speed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "http/winhttp_binding.h"
#include "http/winhttp_requester.h"
#include "slow_answers.h"

namespace bz {
namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

class FetchWaiting : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindDllFunctions(loadedLibraries); }
  static void TearDownTestSuite() { ReleaseDllFunctions(loadedLibraries); }

  Text Url(std::string_view path) const { return Utf8ToUtf16(server_.Url(path)); }

  test::TestServer server_;
  test::Gate gate_;  // opened before the server stops
  const WinHttpRequester requester_;
};

// 18 bytes, 2 s apart: 36 s in all, far below 1 byte a second, and never
// silent for long.
TEST_F(FetchWaiting, ASlowButLiveBodyComesBackWhole) {
  const std::string body = "eighteen bytes ok!";
  test::ServeDrip(server_, "/drip", body, seconds(2), gate_);
  server_.Start();
  EXPECT_EQ(requester_.Fetch(Url("/drip")).AsStringView(), body);
}

TEST_F(FetchWaiting, ThirtySecondsWithoutAByteEndTheRequestEmpty) {
  test::ServeSilence(server_, "/silent", gate_);
  server_.Start();
  const auto start = steady_clock::now();
  EXPECT_TRUE(requester_.Fetch(Url("/silent")).empty());
  const auto waited = steady_clock::now() - start;
  EXPECT_GE(waited, seconds(30));
  EXPECT_LT(waited, seconds(45));  // the time-out ended it, not the test's end
}

}  // namespace
}  // namespace bz
