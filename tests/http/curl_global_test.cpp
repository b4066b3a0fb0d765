// libcurl's process-wide state outlives every other global of the program.
#include "http/curl_global.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "http/http_client.h"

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

}  // namespace
}  // namespace bz
