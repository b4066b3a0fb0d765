#pragma once
// The task a thumbnail worker hands to the UI thread. A search started while
// an earlier one still starts its workers replaces the page; a task of the
// earlier search that has not run yet then must not add an item to the new
// page, where it would show another result's texts a second time.

#include <cstdint>
#include <memory>

#include "kit/tasks.h"

namespace bz {

// Runs `entry` only while `shownSearch` still names `search`, the search
// whose page the task belongs to; otherwise it does nothing and answers 0.
// Both counters are read on the UI thread only, where the task runs.
kit::TaskFunction ThumbnailTaskOfSearch(kit::TaskFunction entry, std::shared_ptr<const uint64_t> shownSearch,
                                        uint64_t search);

}  // namespace bz
