/*
 * Ties a UI task to its search by comparing the counter when the task runs, not when it is made,
 * so late tasks drop out.
 */
#include "app/thumbnail_task.h"

#include <utility>

namespace bz {

kit::TaskFunction ThumbnailTaskOfSearch(kit::TaskFunction entry, std::shared_ptr<const uint64_t> shownSearch,
                                        uint64_t search) {
  return [entry = std::move(entry), shownSearch = std::move(shownSearch), search](
             kit::Handle control, int32_t mode, int32_t code, int32_t value) {
    return *shownSearch == search ? entry(control, mode, code, value) : 0;
  };
}

}  // namespace bz
