// One page round of the program's window against the fixture service: the
// time from a click on ">" until the new page's 24th item is on screen, and
// the longest stretch in that time during which the window's thread handled
// no event (a timer due every 5 ms notes how late it comes). Side by side
// in one run: a service that answers at once, and one whose thumbnails each
// take 150 ms, as a far service's do.

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_window.h"
#include "fixture_process.h"
#include "kit/control_attributes.h"
#include "kit/format/layout_schema.h"
#include "kit/lookup.h"
#include "kit/window_box.h"

namespace bz::bench {
namespace {

constexpr int32_t kItems = 24;
constexpr int kRounds = 15;
constexpr int kPages = 3;
constexpr std::chrono::milliseconds kTimerPeriod{5};

struct Service {
  const char* name;
  int thumbnailDelayMs;
  // At most this long a round, and this long a stretch; 0: no target.
  double roundTargetMs;
  double stretchTargetMs;
};

const Service kServices[] = {
    {"at once", 0, 0, 0},
    {"150 ms per thumbnail", 150, 1000, 30},
};

// The program's window, counting the items it makes.
class CountingWindow : public MainWindow {
 public:
  int32_t FillListItem(const kit::ControlEx& sender, int32_t taskCode, int32_t value) override {
    const int32_t result = MainWindow::FillListItem(sender, taskCode, value);
    if (taskCode == kThumbnailTask) ++itemsMade;
    return result;
  }
  int itemsMade = 0;
};

// How late a timer due every few milliseconds comes, at its worst, while it
// runs: the longest the window's thread went without handling an event.
class StretchWatch {
 public:
  StretchWatch() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kTimerPeriod);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const Clock::time_point now = Clock::now();
      longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
      last_ = now;
    });
  }
  void Start() {
    longest_ = 0;
    last_ = Clock::now();
    timer_.start();
  }
  double Stop() {
    timer_.stop();
    return longest_;
  }

 private:
  QTimer timer_;
  Clock::time_point last_;
  double longest_ = 0;
};

struct Round {
  double total = 0;    // the click until the last item
  double stretch = 0;  // the longest stretch without events
};

// A click on ">" with the page box on `page` - 1, as a person pages on.
Round RunRound(CountingWindow& window, StretchWatch& watch, int page) {
  kit::SetAttribute_EditboxEx(window.编辑框EX_页数.handle(), kit::edit_attribute::kText,
                              Utf8ToUtf16(std::to_string(page - 1)));
  window.itemsMade = 0;
  watch.Start();
  const Clock::time_point start = Clock::now();
  QTest::mouseClick(kit::WidgetOf(window.超级按钮EX_下一页.handle()), Qt::LeftButton);
  if (!PumpUntil([&] { return window.itemsMade == kItems && ItemCount(window) == kItems; }))
    throw std::runtime_error("a round ended with " + std::to_string(window.itemsMade) + " items made");
  Round round;
  round.total = MillisecondsSince(start);
  round.stretch = watch.Stop();
  return round;
}

void PrintTarget(const char* what, double median, double target) {
  if (target > 0)
    std::printf("  %-42s target at most %.0f ms: %s\n", what, target, median <= target ? "met" : "missed");
}

int Run() {
  WindowEnvironment environment;
  StretchWatch watch;
  std::printf("page round: a click on \">\" until the new page's %d items are shown, %d rounds each;\n"
              "median (min .. max)\n",
              kItems, kRounds);
  for (const Service& service : kServices) {
    const FixtureProcess fixture({"--pages", std::to_string(kPages), "--per-page", std::to_string(kItems),
                                  "--thumb-delay-ms", std::to_string(service.thumbnailDelayMs)});
    CountingWindow window;
    environment.Build(window, fixture.BaseUrl(), kItems);
    std::vector<double> totals;
    std::vector<double> stretches;
    for (int i = 0; i < kRounds; ++i) {
      const Round round = RunRound(window, watch, i % kPages + 1);
      totals.push_back(round.total);
      stretches.push_back(round.stretch);
    }
    const Spread total = SpreadOf(totals);
    const Spread stretch = SpreadOf(stretches);
    std::printf("service answering %s:\n", service.name);
    PrintRow("round: the click until the last item", total);
    PrintRow("longest stretch without events", stretch);
    PrintTarget("round", total.median, service.roundTargetMs);
    PrintTarget("stretch", stretch.median, service.stretchTargetMs);
    kit::Destroy_WindowBoxEx(window.Exui主窗口.handle());
  }
  if (environment.MessageBoxCount() != 0)
    std::printf("  (the window showed %zu message boxes)\n", environment.MessageBoxCount());
  return 0;
}

}  // namespace
}  // namespace bz::bench

int main() { return bz::bench::RunReportingErrors("bz_page_round_bench", &bz::bench::Run); }
