#include "app/item_progress.h"

#include "app/list_item_template.h"
#include "kit/tasks.h"

namespace bz {
namespace {

// The task code of a progress report; the thumbnail task is 1, the download
// worker's own tasks 2 and 3, and the window's arrivals 4 and 5.
constexpr int32_t kProgressTask = 6;

}  // namespace

ItemProgress::ItemProgress(kit::Handle list, kit::ItemKey item) : list_(list), item_(item) {}

void ItemProgress::Report(int64_t total, int64_t received) {
  const int32_t value = ProgressBarValue(total, received);
  if (!pacer_.Due(value, ProgressPacer::Clock::now())) return;
  shown_->value.store(value);
  // A report still queued shows this value when it runs.
  if (shown_->posted.exchange(true)) return;
  kit::ControlSubmitTask(
      list_, kit::kPostTask,
      [shown = shown_, item = item_](kit::Handle list, int32_t, int32_t, int32_t) {
        // Cleared before the value is read: a value stored after the read
        // posts a report of its own.
        shown->posted.store(false);
        const int32_t index = kit::FindItem_IcoListboxEx(list, item);
        if (index >= 0) ShowItemProgress(list, index, shown->value.load());
        return 0;
      },
      kProgressTask, 0);
}

void ShowItemProgress(kit::Handle list, int32_t index, int32_t value) {
  kit::ControlSetElemData_Progressbar(list, index, ListItemTemplate::progressBarElement, true, value);
}

void HideItemProgress(kit::Handle list, int32_t index) {
  kit::ControlSetElemData_Progressbar(list, index, ListItemTemplate::progressBarElement, false, 0);
}

bool ItemShowsFailure(kit::Handle list, int32_t index) {
  const auto bar = kit::ControlGetElemState(list, index, ListItemTemplate::progressBarElement);
  return bar && bar->visible && bar->value == kit::kProgressFailed;
}

}  // namespace bz
