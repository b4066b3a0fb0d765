/*
 * Sets up and tears down the offscreen kit that a benchmark's window runs on, and turns timings
 * into printed figures. Waiting is done by handling events in PumpUntil, which Build relies on to
 * see the first page arrive. Samples taken with MillisecondsSince pass through SpreadOf to
 * PrintRow.
 */
#include "bench_window.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "http/winhttp_binding.h"
#include "kit/icon_list.h"
#include "kit/kernel.h"
#include "kit/lookup.h"
#include "kit/tip_box.h"
#include "kit/window_box.h"
#include "resident_memory.h"
#include "window_fixture.h"

namespace bz::bench {

WindowEnvironment::WindowEnvironment() {
  testing::UseOffscreenKit();
  if (!WinHttpApi.IsBound()) BindDllFunctions(loadedLibraries);
}

WindowEnvironment::~WindowEnvironment() {
  kit::CloseTipBoxEx();
  for (QWidget* top : QApplication::topLevelWidgets())
    if (const kit::Handle box = kit::HandleOf(top)) kit::Destroy_WindowBoxEx(box);
  // Deferred deletions otherwise wait for an event loop to run; this carries them out now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  testing::AwaitBackgroundThreads();
}

void WindowEnvironment::Build(MainWindow& window, const std::string& serviceUrl, int32_t items) {
  window.programFolder = settingsFolder_.path().string() + "/";
  window.serviceAddress = Utf8ToUtf16(serviceUrl);
  testing::BuildMainWindow(window);
  if (!PumpUntil([&] { return ItemCount(window) == items; }))
    throw std::runtime_error("the first page did not fill: " + std::to_string(ItemCount(window)) + " items of " +
                             std::to_string(items));
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // The condition is tested before the clock, so one that already holds succeeds even with a zero
  // limit.
  while (!done()) {
    if (Clock::now() > deadline) return false;
    kit::PumpEventsFor(std::chrono::milliseconds(1));
  }
  return true;
}

int32_t ItemCount(const MainWindow& window) {
  return kit::GetItemCount_IcoListboxEx(window.图标列表框EX_壁纸.handle());
}

long ResidentKiB() { return bench::StatusKiB("VmRSS:"); }

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Spread SpreadOf(std::vector<double> samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  const size_t middle = samples.size() / 2;
  // Of 15 sorted samples this is index 7; of 4, the mean of indexes 1 and 2.
  const double median =
      samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
  return {median, samples.front(), samples.back()};
}

void PrintRow(const std::string& label, const Spread& spread) {
  std::printf("  %-42s %8.1f ms (%.1f .. %.1f)\n", label.c_str(), spread.median, spread.lowest, spread.highest);
}

// Catching here unwinds the stack of `run`, so its local objects, a child service among them, are
// destroyed before 1 is returned.
int RunReportingErrors(const char* name, int (*run)()) {
  try {
    return run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.what());
    return 1;
  }
}

}  // namespace bz::bench
