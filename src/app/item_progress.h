#pragma once
// A download's progress on the progress bar of the item whose picture it
// fetches, told from the thread that runs the transfer.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "app/download_progress.h"
#include "kit/icon_list.h"
#include "kit/kit_types.h"

namespace bz {

class ItemProgress {
 public:
  // About ten reports a second at most.
  static constexpr std::chrono::milliseconds kReportGap{100};

  ItemProgress(kit::Handle list, kit::ItemKey item);
  ItemProgress(const ItemProgress&) = delete;
  ItemProgress& operator=(const ItemProgress&) = delete;

  // From libcurl's progress callback. Never waits for the window's thread:
  // a report worth showing is posted to it, and while one waits there, the
  // next ones only update what it will show. The bar shows on the item
  // with the key wherever it stands by then, and on no other item once
  // that one is gone.
  void Report(int64_t total, int64_t received);

 private:
  struct Shown {
    std::atomic<int32_t> value = 0;
    std::atomic<bool> posted = false;
  };

  const kit::Handle list_;
  const kit::ItemKey item_;
  ProgressPacer pacer_{kReportGap};
  const std::shared_ptr<Shown> shown_ = std::make_shared<Shown>();
};

// On the window's thread: the bar of the item at `index` shows `value`
// (ProgressBarValue's, or kit::kProgressFailed), or is hidden.
void ShowItemProgress(kit::Handle list, int32_t index, int32_t value);
void HideItemProgress(kit::Handle list, int32_t index);
// Whether the item's bar shows a failed download.
bool ItemShowsFailure(kit::Handle list, int32_t index);

}  // namespace bz
