#include "app/download_progress.h"

#include <gtest/gtest.h>

#include <limits>

#include "kit/icon_list.h"

namespace bz {
namespace {

using namespace std::chrono_literals;

TEST(DownloadProgress, TheBarShowsTheShareOfTheAnnouncedLengthOrTheBusyForm) {
  constexpr int64_t kHuge = int64_t{1} << 56;  // a hundred times it still fits
  constexpr int64_t kLongest = std::numeric_limits<int64_t>::max();
  const struct {
    int64_t total, received;
    int32_t value;
  } cases[] = {
      {0, 0, 0},  // nothing known yet
      {1000, 0, 0},
      {1000, 9, 0},  // whole percent, rounded down
      {1000, 500, 50},
      {1000, 999, 99},
      {1000, 1000, 100},
      {1000, 5000, 100},  // more than announced: full
      {1000, -5, 0},
      {kHuge, kHuge / 2, 50},  // no overflow
      {kLongest, 1 << 30, 0},  // an absurd length announced
      {kLongest, kLongest / 2, 50},
      {kLongest, kLongest, 100},
      {0, 1, kit::kProgressBusy},  // bytes of an unknown length
      {0, kHuge, kit::kProgressBusy},
      {-1, 10, kit::kProgressBusy},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressBarValue(c.total, c.received), c.value) << c.total << " " << c.received;
}

TEST(DownloadProgress, ThePacerLetsAChangedValueThroughAfterItsGapAndTheWholeAtOnce) {
  ProgressPacer pacer(100ms);
  const ProgressPacer::Clock::time_point start;
  EXPECT_TRUE(pacer.Due(0, start));
  EXPECT_FALSE(pacer.Due(0, start + 500ms));  // nothing new to show
  EXPECT_FALSE(pacer.Due(10, start + 99ms));  // too soon
  EXPECT_TRUE(pacer.Due(10, start + 100ms));
  EXPECT_FALSE(pacer.Due(20, start + 150ms));
  EXPECT_TRUE(pacer.Due(kProgressWhole, start + 151ms));  // never held back
  EXPECT_FALSE(pacer.Due(kProgressWhole, start + 152ms));
  EXPECT_TRUE(pacer.Due(kit::kProgressBusy, start + 300ms));
  EXPECT_FALSE(pacer.Due(kit::kProgressBusy, start + 900ms));
}

}  // namespace
}  // namespace bz
