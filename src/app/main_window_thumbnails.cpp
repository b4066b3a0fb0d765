// The list's task handler: one item per search result, with its thumbnail.

#include "app/main_window.h"

namespace bz {

int32_t MainWindow::FillListItem(const kit::ControlEx& sender, int32_t taskCode, int32_t) {
  if (&sender != &图标列表框EX_壁纸 || taskCode != kThumbnailTask) return 0;
  return 0;
}

}  // namespace bz
