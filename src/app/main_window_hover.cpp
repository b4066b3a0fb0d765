// The look of a result item while the pointer is over it.

#include "app/main_window.h"

namespace bz {

int32_t MainWindow::OnItemEnter(const kit::ControlEx& sender, int32_t code, int32_t) {
  if (&sender != &图标列表框EX_壁纸 || code != kit::kItemEnterEvent) return 0;
  return 0;
}

int32_t MainWindow::OnItemLeave(const kit::ControlEx& sender, int32_t code, int32_t) {
  if (&sender != &图标列表框EX_壁纸 || code != kit::kItemLeaveEvent) return 0;
  return 0;
}

}  // namespace bz
