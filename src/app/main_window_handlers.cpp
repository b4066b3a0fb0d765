// The window's event handlers. The window closes and minimises itself here;
// the set-up, settings, search, list filling, downloads, filters, paging,
// tabs, tips, item hover and resize are each filled in with their parts of
// the program. Every handler serves only its own senders.

#include "app/main_window.h"
#include "kit/window_box.h"

namespace bz {

int32_t MainWindow::OnCreate(const kit::ControlEx& sender) {
  if (&sender != &Exui主窗口) return 0;
  return 0;
}

int32_t MainWindow::OnResize(const kit::ControlEx& sender) {
  if (&sender != &Exui主窗口) return 0;
  return 0;
}

int32_t MainWindow::SaveSettings(const kit::ControlEx& sender) {
  if (&sender != &Exui主窗口) return 0;
  return 0;
}

int32_t MainWindow::FillListItem(const kit::ControlEx& sender, int32_t taskCode, int32_t) {
  if (&sender != &图标列表框EX_壁纸 || taskCode != kThumbnailTask) return 0;
  return 0;
}

int32_t MainWindow::OnItemEnter(const kit::ControlEx& sender, int32_t code, int32_t) {
  if (&sender != &图标列表框EX_壁纸 || code != kit::kItemEnterEvent) return 0;
  return 0;
}

int32_t MainWindow::OnItemLeave(const kit::ControlEx& sender, int32_t code, int32_t) {
  if (&sender != &图标列表框EX_壁纸 || code != kit::kItemLeaveEvent) return 0;
  return 0;
}

int32_t MainWindow::OnItemElementEvent(const kit::ControlEx& sender, int32_t, int32_t, int32_t) {
  if (&sender != &图标列表框EX_壁纸) return 0;
  return 0;
}

int32_t MainWindow::OnSortChanged(kit::ComboboxEx& sender, int32_t, kit::Handle, int32_t, int32_t, int32_t, int32_t,
                                  int32_t) {
  if (&sender != &组合框EX_分类) return 0;
  return 0;
}

int32_t MainWindow::OnButtonHover(kit::SuperbuttonEx& sender, int32_t, kit::Handle, int32_t, int32_t, int32_t,
                                  int32_t, int32_t) {
  if (&sender != &超级按钮EX_关闭 && &sender != &超级按钮EX_最小化) return 0;
  return 0;
}

int32_t MainWindow::OnButtonClick(const kit::ControlEx& sender) {
  if (&sender == &超级按钮EX_最小化) {
    kit::SetLocation_WindowBoxEx(Exui主窗口.handle(), kit::kMinimiseWindow);
  } else if (&sender == &超级按钮EX_关闭) {
    // Its destroy message reaches SaveSettings; then the window's loop ends.
    kit::Destroy_WindowBoxEx(Exui主窗口.handle());
  }
  return 0;
}

}  // namespace bz
