// The resident size of the window's process after 100 page flips against
// after one, each flip a search of another page of the fixture service and
// a wait until its 24 items are on screen. A page whose items, images or
// workers outlived it would show as growth.

#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench_window.h"
#include "fixture_process.h"
#include "kit/images.h"

namespace bz::bench {
namespace {

constexpr int32_t kItems = 24;
constexpr int kWarmUpFlips = 10;
constexpr int kFlips = 100;
// Where the resident size is noted besides after the first and last flip.
constexpr int kNoteEvery = 10;

int Run() {
  const FixtureProcess service({"--pages", std::to_string(kWarmUpFlips + kFlips + 1), "--per-page",
                                std::to_string(kItems)});
  WindowEnvironment environment;
  MainWindow window;
  environment.Build(window, service.BaseUrl(), kItems);

  int page = 1;
  const auto flip = [&] {
    window.SearchPage(Utf8ToUtf16(std::to_string(++page)));
    if (!PumpUntil([&] { return !window.IsPageLoading() && ItemCount(window) == kItems; }))
      throw std::runtime_error("page " + std::to_string(page) + " showed " + std::to_string(ItemCount(window)) +
                               " items");
  };
  for (int i = 0; i < kWarmUpFlips; ++i) flip();

  std::printf("page flips: %d items a page from %s, after %d flips of warm-up\n", kItems,
              service.BaseUrl().c_str(), kWarmUpFlips);
  std::printf("  flips   VmRSS KiB   live images\n");
  long afterFirst = 0;
  for (int done = 1; done <= kFlips; ++done) {
    flip();
    if (done == 1) afterFirst = ResidentKiB();
    if (done == 1 || done % kNoteEvery == 0)
      std::printf("  %5d   %9ld   %11lld\n", done, ResidentKiB(),
                  static_cast<long long>(kit::GetImageCounts().live));
  }
  const long afterLast = ResidentKiB();
  std::printf("  growth from flip 1 to flip %d: %ld KiB (%.1f %%)\n", kFlips, afterLast - afterFirst,
              100.0 * static_cast<double>(afterLast - afterFirst) / static_cast<double>(afterFirst));
  std::printf("  images the window keeps: %zu\n", window.LiveThumbnailImageCount());
  return 0;
}

}  // namespace
}  // namespace bz::bench

int main() { return bz::bench::RunReportingErrors("bz_page_flips_bench", &bz::bench::Run); }
