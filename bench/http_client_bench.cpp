// HttpClient over loopback, side by side with the curl command-line tool on
// the same server, and many clients at once against one.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "http/http_client.h"
#include "support/temporary_files.h"
#include "support/test_server.h"
#include "support/test_server_backlog.h"

extern char** environ;

namespace bz {
namespace {

constexpr size_t kLarge = 64u << 20;
constexpr size_t kSmall = 4u << 20;
constexpr int kMostClients = 24;
constexpr const char* kLargePath = "/large";
constexpr const char* kSmallPath = "/small";

// One server for every benchmark, with a worker per client and bodies served
// straight from one block, so that the server copies nothing per request.
test::TestServer& Server() {
  static const std::string block(kLarge, 'x');
  static test::TestServer* const server = [] {
    auto* s = new test::TestServer;
    s->server().new_task_queue = [] { return new httplib::ThreadPool(kMostClients + 8); };
    for (const auto& [path, size] : {std::pair{kLargePath, kLarge}, std::pair{kSmallPath, kSmall}}) {
      s->server().Get(path, [size = size](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(size, "application/octet-stream",
                                 [](size_t offset, size_t length, httplib::DataSink& sink) {
                                   return sink.write(block.data() + offset, length);
                                 });
      });
    }
    test::StartWithWideBacklog(*s);
    return s;
  }();
  return *server;
}

Text UrlOf(const char* path) { return Utf8ToUtf16(Server().Url(path)); }

// What a download worker does for one picture.
bool Fetch(const Text& url, size_t size) {
  HttpClient client;
  const HttpResponse r = client.Request(url, std::nullopt, {}, u"", Text(), u"", u"", u"");
  return r.TransferComplete() && r.body.size() == size;
}

void BM_HttpClient_64MiB(benchmark::State& state) {
  const Text url = UrlOf(kLargePath);
  for (auto _ : state)
    if (!Fetch(url, kLarge)) state.SkipWithError("transfer failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLarge));
}

// The tool's fastest case writes the body to /dev/null; writing it to a file
// (the page cache) makes it hold the body in memory, as HttpClient does.
void BM_CurlTool_64MiB(benchmark::State& state) {
  const test::TemporaryFolder folder;
  const std::string output = state.range(0) == 0 ? "/dev/null" : (folder.path() / "body").string();
  std::vector<std::string> args = {"curl", "--silent", "--fail", "--output", output,
                                   Server().Url(kLargePath)};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLarge));
}

// The wall time until every one of `clients` threads has fetched 4 MiB with
// its own client.
void BM_Clients_4MiB(benchmark::State& state) {
  const Text url = UrlOf(kSmallPath);
  const int clients = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<std::thread> threads;
    std::vector<char> ok(clients, 0);
    for (int i = 0; i < clients; ++i)
      threads.emplace_back([&, i] { ok[i] = Fetch(url, kSmall); });
    for (std::thread& t : threads) t.join();
    if (std::memchr(ok.data(), 0, ok.size()) != nullptr) state.SkipWithError("transfer failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * clients * kSmall));
}

BENCHMARK(BM_HttpClient_64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CurlTool_64MiB)->ArgName("toFile")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Clients_4MiB)
    ->ArgName("clients")
    ->Arg(1)
    ->Arg(8)
    ->Arg(kMostClients)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace
}  // namespace bz

BENCHMARK_MAIN();
