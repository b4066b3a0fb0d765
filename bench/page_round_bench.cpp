// One page round of the program's window against the fixture service: the
// time from SearchPage until the 24th item is on screen, side by side with
// the sum of the round's unavoidable parts measured in the same run (the 24
// pauses between worker starts, the 25 one-shot fetches and the 24
// thumbnail decodes). Inside the round, each list task is timed as well, so
// that a slow round shows where its time went.

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/app_globals.h"
#include "bench_window.h"
#include "fixture_process.h"
#include "http/winhttp_requester.h"
#include "kit/images.h"
#include "kit/kernel.h"

namespace bz::bench {
namespace {

constexpr int32_t kItems = 24;
constexpr int kRounds = 15;
constexpr int kPages = 3;
constexpr std::chrono::milliseconds kWorkerStartPause{10};
constexpr int32_t kThumbnailWidth = 300;
constexpr int32_t kThumbnailHeight = 200;
constexpr double kTargetRatio = 1.2;

// The program's window, with the start and end of every list task noted.
class TimedWindow : public MainWindow {
 public:
  int32_t FillListItem(const kit::ControlEx& sender, int32_t taskCode, int32_t value) override {
    const Clock::time_point start = Clock::now();
    const int32_t result = MainWindow::FillListItem(sender, taskCode, value);
    tasks.emplace_back(start, Clock::now());
    return result;
  }
  std::vector<std::pair<Clock::time_point, Clock::time_point>> tasks;
};

struct Round {
  double total = 0;        // SearchPage until the last item
  double firstTask = 0;    // SearchPage until the first task began
  double inTasks = 0;      // the tasks' own time, all together
  double afterReturn = 0;  // SearchPage's return until the last item
};

Round RunRound(TimedWindow& window, const Text& page) {
  window.tasks.clear();
  const Clock::time_point start = Clock::now();
  window.SearchPage(page);
  const Clock::time_point returned = Clock::now();
  if (!PumpUntil([&] { return ItemCount(window) == kItems; }))
    throw std::runtime_error("a round ended with " + std::to_string(ItemCount(window)) + " items");
  Round round;
  round.total = MillisecondsSince(start);
  round.afterReturn = MillisecondsSince(returned);
  if (!window.tasks.empty())
    round.firstTask = std::chrono::duration<double, std::milli>(window.tasks.front().first - start).count();
  for (const auto& [begin, end] : window.tasks)
    round.inTasks += std::chrono::duration<double, std::milli>(end - begin).count();
  return round;
}

struct Parts {
  double pauses = 0;
  double fetches = 0;
  double decodes = 0;
  size_t thumbnailBytes = 0;
};

// The parts the window cannot do without, each on its own, for the page the
// window showed last.
Parts MeasureParts(const Text& searchUrl, const TextArray& thumbnailUrls) {
  Parts parts;
  Clock::time_point start = Clock::now();
  for (int32_t i = 0; i < kItems; ++i) kit::PumpEventsFor(kWorkerStartPause);
  parts.pauses = MillisecondsSince(start);

  const WinHttpRequester requester;
  std::vector<ByteBuffer> thumbnails;
  start = Clock::now();
  const ByteBuffer answer = requester.Fetch(searchUrl);
  for (const Text& url : thumbnailUrls) thumbnails.push_back(requester.Fetch(url));
  parts.fetches = MillisecondsSince(start);
  if (answer.empty()) throw std::runtime_error("the search answer came back empty");

  std::vector<kit::ImageHandle> images;
  start = Clock::now();
  for (const ByteBuffer& bytes : thumbnails)
    images.push_back(kit::LoadImageEx(bytes.bytes(), kThumbnailWidth, kThumbnailHeight));
  parts.decodes = MillisecondsSince(start);
  for (const kit::ImageHandle image : images) kit::DestroyImageEx(image);
  for (const ByteBuffer& bytes : thumbnails) parts.thumbnailBytes += bytes.size();
  return parts;
}

// The target of the last search request in the service's log.
std::string LastSearchTarget(const std::string& logPath) {
  std::ifstream log(logPath);
  std::string target;
  for (std::string line; std::getline(log, line);) {
    const size_t space = line.find(' ');
    const size_t end = line.rfind(' ');
    if (space == std::string::npos || end <= space) continue;
    const std::string candidate = line.substr(space + 1, end - space - 1);
    if (candidate.starts_with("/api/v1/search?")) target = candidate;
  }
  if (target.empty()) throw std::runtime_error("no search in the service's log");
  return target;
}

std::vector<double> Column(const std::vector<Round>& rounds, double Round::*field) {
  std::vector<double> values;
  for (const Round& round : rounds) values.push_back(round.*field);
  return values;
}

std::vector<double> Column(const std::vector<Parts>& parts, double Parts::*field) {
  std::vector<double> values;
  for (const Parts& part : parts) values.push_back(part.*field);
  return values;
}

int Run() {
  const test::TemporaryFolder logFolder;
  const std::string logPath = (logFolder.path() / "requests.log").string();
  const FixtureProcess service({"--pages", std::to_string(kPages), "--per-page", std::to_string(kItems),
                                "--log", logPath});
  WindowEnvironment environment;
  TimedWindow window;
  environment.Build(window, service.BaseUrl(), kItems);

  std::vector<Round> rounds;
  std::vector<Parts> parts;
  std::vector<double> sums;
  for (int i = 0; i < kRounds; ++i) {
    rounds.push_back(RunRound(window, Utf8ToUtf16(std::to_string(i % kPages + 1))));
    parts.push_back(MeasureParts(Utf8ToUtf16(service.BaseUrl() + LastSearchTarget(logPath)), resultThumbUrls));
    sums.push_back(parts.back().pauses + parts.back().fetches + parts.back().decodes);
  }

  const Spread total = SpreadOf(Column(rounds, &Round::total));
  const Spread sum = SpreadOf(sums);
  const double ratio = total.median / sum.median;
  std::printf("page round: search + %d thumbnails of %.1f KB on average from %s, %d rounds; median (min .. max)\n",
              kItems, parts.back().thumbnailBytes / 1024.0 / kItems, service.BaseUrl().c_str(), kRounds);
  const std::string items = std::to_string(kItems);
  PrintRow("round: SearchPage until item " + items + " is shown", total);
  PrintRow("parts: " + items + " pauses of 10 ms", SpreadOf(Column(parts, &Parts::pauses)));
  PrintRow("       " + std::to_string(kItems + 1) + " one-shot fetches", SpreadOf(Column(parts, &Parts::fetches)));
  PrintRow("       " + items + " decodes at 300x200", SpreadOf(Column(parts, &Parts::decodes)));
  PrintRow("       sum", sum);
  std::printf("  %-42s %8.2f (target at most %.1f: %s)\n", "ratio round / sum (medians)", ratio, kTargetRatio,
              ratio <= kTargetRatio ? "met" : "missed");
  PrintRow("in the round: SearchPage to first task", SpreadOf(Column(rounds, &Round::firstTask)));
  PrintRow("              the list tasks' own time", SpreadOf(Column(rounds, &Round::inTasks)));
  PrintRow("              SearchPage's return to item " + items, SpreadOf(Column(rounds, &Round::afterReturn)));
  if (environment.MessageBoxCount() != 0) std::printf("  (the window showed %zu message boxes)\n",
                                                     environment.MessageBoxCount());
  return 0;
}

}  // namespace
}  // namespace bz::bench

int main() {
  try {
    return bz::bench::Run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bz_page_round_bench: %s\n", error.what());
    return 1;
  }
}
