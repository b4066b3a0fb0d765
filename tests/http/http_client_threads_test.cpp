// Many clients on many threads at once, each with its own progress handler.
// Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "http/http_client.h"
#include "support/test_server.h"
#include "support/test_server_backlog.h"

namespace bz {
namespace {

// Each thread has its own instance, so the plain counter needs no lock.
struct ThreadProgress : Protocol<ThreadProgress> {
  static constexpr const char* kClassName = "ThreadProgress";
  int64_t largestDlnow = 0;
  static int32_t Handle(Object& target, HttpClient&, int32_t, int64_t, int64_t dlnow, int64_t,
                        int64_t) {
    auto& self = static_cast<ThreadProgress&>(target);
    self.largestDlnow = std::max(self.largestDlnow, dlnow);
    return 0;
  }
};

TEST(HttpClientThreads, ManyClientsRunAtOnceEachWithItsOwnResults) {
  // 24 threads with 3 requests each make 72 requests, numbered 0 to 71.
  constexpr int kThreads = 24;
  constexpr int kRequestsPerThread = 3;
  test::TestServer server;
  // With 28 workers, every client's connection can have one at the same time; a smaller pool would
  // make some clients queue. The server takes ownership of the returned pool.
  server.server().new_task_queue = [] { return new httplib::ThreadPool(kThreads + 4); };
  server.server().Get(R"(/picture/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    const int n = std::stoi(req.matches[1]);
    res.set_header("Set-Cookie", "n=" + std::to_string(n));
    // Length and letter both depend on `n`, so a mixed-up answer shows. For 71 it is 102,471 times
    // 't'; 0 and 26 share the letter 'a' but differ in length.
    res.set_content(std::string(100 * 1024 + n, static_cast<char>('a' + n % 26)),
                    "application/octet-stream");
  });
  test::StartWithWideBacklog(server);

  std::atomic<int> failures = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop changes it while threads are starting. The rest is
    // captured by reference, which holds because all threads are joined before the test ends.
    threads.emplace_back([&, t] {
      HttpClient client;
      ThreadProgress progress;
      const OwnerRef cell = OwnerCell::Create(&progress);
      client.progressEvent().Store(&ThreadProgress::Handle, cell);
      for (int i = 0; i < kRequestsPerThread; ++i) {
        const int n = t * kRequestsPerThread + i;
        const HttpResponse r =
            client.Request(Utf8ToUtf16(server.Url("/picture/" + std::to_string(n))), std::nullopt,
                           {}, u"", Text(), u"", u"", u"");
        const std::string expected(100 * 1024 + n, static_cast<char>('a' + n % 26));
        // The recorder is not reset between requests. The check still works because `n` grows by
        // one within a thread, so each body is one byte longer than the last and must raise the
        // maximum again.
        const bool ok = r.TransferComplete() && r.responseCode == 200 &&
                        r.body.AsStringView() == expected &&
                        r.cookies == TextArray{Utf8ToUtf16("n=" + std::to_string(n))} &&
                        progress.largestDlnow == static_cast<int64_t>(expected.size());
        if (!ok) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(server.Requests().size(), static_cast<size_t>(kThreads * kRequestsPerThread));
}

}  // namespace
}  // namespace bz
