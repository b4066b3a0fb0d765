/*
 * Checks that a wrapped thumbnail task passes its arguments and result through while the shared
 * search number equals its own, and returns 0 without running the inner function once that number
 * differs.
 */
#include <gtest/gtest.h>

#include "app/thumbnail_task.h"

namespace bz {
namespace {

TEST(ThumbnailTask, RunsOnlyWhileItsSearchsPageIsTheOneShown) {
  auto shown = std::make_shared<uint64_t>(7);
  int runs = 0;
  const kit::TaskFunction task = ThumbnailTaskOfSearch(
      [&](kit::Handle control, int32_t mode, int32_t code, int32_t value) {
        ++runs;
        EXPECT_EQ(control, 5u);
        EXPECT_EQ(mode, 0);
        EXPECT_EQ(code, 1);
        return value;
      },
      shown, 7);
  EXPECT_EQ(task(5, 0, 1, 42), 42);
  *shown = 8;  // a newer search replaced the page
  EXPECT_EQ(task(5, 0, 1, 43), 0);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace bz
