// One 64 MiB picture through the download road (fetched, held and saved,
// as a download worker does it) with its progress reported to its item's
// bar, side by side with the same road without reports, in one run: the
// worker fetches on a thread of its own while the window's thread handles
// its events and draws the reports. The picture comes from a server in this
// process; the window's first page from the fixture service.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/item_progress.h"
#include "app/picture_download.h"
#include "bench_window.h"
#include "fixture_process.h"
#include "kit/icon_list.h"
#include "kit/tasks.h"
#include "support/test_server.h"

namespace bz::bench {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPictureBytes = size_t{64} << 20;
constexpr int32_t kItems = 3;
constexpr int kPairs = 101;
constexpr double kTargetRatio = 0.97;

struct Timing {
  double milliseconds = 0;
  int reports = 0;
};

// From the worker's start until its file stands, the window's thread
// handling events meanwhile.
Timing TimeDownload(const MainWindow& window, const Text& url, bool withReports) {
  const test::TemporaryFolder folder;
  const fs::path file = folder.path() / "picture.jpg";
  const kit::Handle list = window.图标列表框EX_壁纸.handle();
  std::atomic<int> reports = 0;
  kit::SetTaskQueuedObserver([&] { ++reports; });
  std::atomic<bool> done = false;
  platform::SaveOutcome saved = platform::SaveOutcome::kFailed;
  const Clock::time_point start = Clock::now();
  std::thread worker([&] {
    ItemProgress progress(list, kit::GetItemKey_IcoListboxEx(list, 0));
    const TransferProgress report = [&progress](int64_t total, int64_t received) { progress.Report(total, received); };
    saved = FetchAndSavePicture(url, Utf8ToUtf16(file.string()), withReports ? report : TransferProgress());
    done = true;
  });
  const bool finished = PumpUntil([&] { return done.load(); });
  const double milliseconds = MillisecondsSince(start);
  worker.join();
  // The reports still queued are drawn before the next run.
  PumpUntil([] { return false; }, std::chrono::milliseconds(20));
  kit::SetTaskQueuedObserver(nullptr);
  if (!finished || saved != platform::SaveOutcome::kSaved || fs::file_size(file) != kPictureBytes)
    throw std::runtime_error("the picture was not saved whole");
  return {milliseconds, reports.load()};
}

double GibPerSecond(double milliseconds) {
  return static_cast<double>(kPictureBytes) / (1u << 30) / (milliseconds / 1000);
}

int Run() {
  test::TestServer pictures;
  static const std::string block(kPictureBytes, 'p');
  pictures.server().Get("/full/picture.jpg", [](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(kPictureBytes, "image/jpeg",
                                  [](size_t offset, size_t length, httplib::DataSink& sink) {
                                    return sink.write(block.data() + offset, length);
                                  });
  });
  pictures.Start();
  const Text url = Utf8ToUtf16(pictures.Url("/full/picture.jpg"));

  const FixtureProcess service({"--per-page", std::to_string(kItems)});
  WindowEnvironment environment;
  MainWindow window;
  environment.Build(window, service.BaseUrl(), kItems);

  // Taken in pairs, each first every other time, after one of each to warm
  // up. A pair's two runs are moments apart: the median of the pairs'
  // ratios leaves out how the machine's load drifts over the run.
  TimeDownload(window, url, true);
  TimeDownload(window, url, false);
  std::vector<double> with, without, ratios;
  int reports = 0;
  for (int i = 0; i < kPairs; ++i) {
    double pair[2] = {0, 0};
    for (const bool withReports : {i % 2 == 0, i % 2 != 0}) {
      const Timing run = TimeDownload(window, url, withReports);
      (withReports ? with : without).push_back(run.milliseconds);
      pair[withReports ? 1 : 0] = run.milliseconds;
      if (withReports) reports = std::max(reports, run.reports);
    }
    ratios.push_back(pair[0] / pair[1]);
  }
  const Spread withSpread = SpreadOf(with);
  const Spread withoutSpread = SpreadOf(without);
  const Spread ratio = SpreadOf(ratios);
  std::printf("download road: one picture of %zu MiB, %d pairs of runs; median (min .. max)\n", kPictureBytes >> 20,
              kPairs);
  PrintRow("with progress reports", withSpread);
  PrintRow("without", withoutSpread);
  std::printf("  %-42s %8.2f / %.2f GiB/s\n", "throughput with / without (medians)", GibPerSecond(withSpread.median),
              GibPerSecond(withoutSpread.median));
  std::printf("  %-42s %8d at most\n", "reports posted to the window per download", reports);
  std::printf("  %-42s %8.3f (%.3f .. %.3f; target at least %.2f: %s)\n", "throughput with / without, by pair",
              ratio.median, ratio.lowest, ratio.highest, kTargetRatio, ratio.median >= kTargetRatio ? "met" : "missed");
  return 0;
}

}  // namespace
}  // namespace bz::bench

int main() { return bz::bench::RunReportingErrors("bz_download_progress_bench", &bz::bench::Run); }
