// Fetch of a 64 MiB body over loopback next to the curl command-line tool
// fetching the same URL from the same server, in one run. For each: the
// throughput over wall time, and the peak memory the fetch added (for Fetch,
// the process's resident high-water mark above what it held before the call;
// for curl, the child process's peak resident size).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "http/winhttp_binding.h"
#include "http/winhttp_requester.h"
#include "resident_memory.h"
#include "support/test_server.h"

extern char** environ;

namespace {

using bz::bench::ResetPeakResident;
using bz::bench::StatusKiB;

constexpr size_t kBodySize = size_t{64} << 20;
constexpr size_t kBlockSize = size_t{1} << 20;
constexpr double kMiB = 1024.0 * 1024.0;

// One server for the whole run; it writes the body from one small block, so
// that what it holds stays apart from what the clients hold.
bz::test::TestServer& Server() {
  static bz::test::TestServer* server = [] {
    static const std::string block = [] {
      std::string bytes(kBlockSize, '\0');
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
      return bytes;
    }();
    static bz::test::TestServer instance;
    instance.server().Get("/body", [](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(
          kBodySize, "application/octet-stream",
          [](size_t offset, size_t length, httplib::DataSink& sink) {
            const size_t at = offset % kBlockSize;
            return sink.write(block.data() + at, std::min(length, kBlockSize - at));
          });
    });
    instance.Start();
    return &instance;
  }();
  return *server;
}

void BM_Fetch(benchmark::State& state) {
  const bz::Text url = bz::ToText(Server().Url("/body"));
  const bz::WinHttpRequester requester;
  double peakAdded = 0;
  for (auto _ : state) {
    ResetPeakResident();
    const long before = StatusKiB("VmRSS:");
    const bz::ByteBuffer body = requester.Fetch(url);
    peakAdded = std::max(peakAdded, (StatusKiB("VmHWM:") - before) * 1024.0);
    if (body.size() != kBodySize) state.SkipWithError("short body");
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
  state.counters["peak_MiB"] = peakAdded / kMiB;
  state.counters["peak_over_body_MiB"] = (peakAdded - kBodySize) / kMiB;
}

// `output`: where curl writes the body; /dev/null throws it away, a file on
// a memory file system makes curl pay for fresh memory pages as Fetch does.
void BM_CurlCommandLine(benchmark::State& state, const char* output) {
  const std::string url = Server().Url("/body");
  double peak = 0;
  for (auto _ : state) {
    // A child that starts from this process inherits its high-water mark.
    ResetPeakResident();
    std::string args[] = {"curl", "--silent", "--fail", "--output", output, url};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                    args[4].data(), args[5].data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "curl", nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start curl");
      break;
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
    peak = std::max(peak, usage.ru_maxrss * 1024.0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
  state.counters["peak_MiB"] = peak / kMiB;
  if (std::string_view(output) != "/dev/null") std::remove(output);
}

}  // namespace

// Repeated, so that a run with --benchmark_enable_random_interleaving=true
// compares them under the same load.
BENCHMARK(BM_Fetch)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(12);
BENCHMARK_CAPTURE(BM_CurlCommandLine, to_dev_null, "/dev/null")
    ->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(12);
BENCHMARK_CAPTURE(BM_CurlCommandLine, to_memory_file, "/dev/shm/bz-fetch-benchmark.body")
    ->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(12);

int main(int argc, char** argv) {
  // As the program does at start-up: the library from the program's folder.
  bz::BindDllFunctions(bz::loadedLibraries);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bz::ReleaseDllFunctions(bz::loadedLibraries);
}
