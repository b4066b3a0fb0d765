#pragma once
// What the window benchmarks share: the program's window built offscreen the
// way the tests build it, against a service of the benchmark's choosing, and
// the figures they print.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "kit_test_support.h"
#include "support/environment_variable.h"
#include "support/temporary_files.h"

namespace bz::bench {

using Clock = std::chrono::steady_clock;

// The kit on the offscreen platform with the system HTTP library bound, and
// a settings folder and per-user key folder of its own; message boxes are
// recorded, not shown. Windows still open when it ends are closed.
class WindowEnvironment {
 public:
  WindowEnvironment();
  ~WindowEnvironment();
  WindowEnvironment(const WindowEnvironment&) = delete;
  WindowEnvironment& operator=(const WindowEnvironment&) = delete;

  // Builds `window` against `serviceUrl` and waits until its first search
  // has put `items` items on screen. Throws std::runtime_error when they do
  // not come.
  void Build(MainWindow& window, const std::string& serviceUrl, int32_t items);

  size_t MessageBoxCount() const { return boxes_.boxes().size(); }

 private:
  test::TemporaryFolder settingsFolder_;
  test::TemporaryFolder keyFolder_;
  test::ScopedEnvironmentVariable configHome_{"XDG_CONFIG_HOME", keyFolder_.path().string()};
  testing::RecordedMessageBoxes boxes_;
};

// Handles the UI thread's events until `done` holds; false when the time
// ran out first.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));

int32_t ItemCount(const MainWindow& window);

// The process's resident size (VmRSS of /proc/self/status).
long ResidentKiB();

double MillisecondsSince(Clock::time_point start);

// Median, lowest and highest of a run's samples, e.g. "312.4 ms (305.1 .. 330.0)".
struct Spread {
  double median = 0;
  double lowest = 0;
  double highest = 0;
};
Spread SpreadOf(std::vector<double> samples);
// One line of a figure's table: the label, then the spread in milliseconds.
void PrintRow(const std::string& label, const Spread& spread);

}  // namespace bz::bench
