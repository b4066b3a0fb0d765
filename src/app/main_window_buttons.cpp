// The sixteen buttons, their tips and the sort box.

#include "app/main_window.h"
#include "kit/window_box.h"

namespace bz {

int32_t MainWindow::OnButtonClick(const kit::ControlEx& sender) {
  if (&sender == &超级按钮EX_最小化) {
    kit::SetLocation_WindowBoxEx(Exui主窗口.handle(), kit::kMinimiseWindow);
  } else if (&sender == &超级按钮EX_关闭) {
    // Its destroy message reaches SaveSettings; then the window's loop ends.
    kit::Destroy_WindowBoxEx(Exui主窗口.handle());
  }
  return 0;
}

int32_t MainWindow::OnButtonHover(kit::SuperbuttonEx& sender, int32_t, kit::Handle, int32_t, int32_t, int32_t,
                                  int32_t, int32_t) {
  if (&sender != &超级按钮EX_关闭 && &sender != &超级按钮EX_最小化) return 0;
  return 0;
}

int32_t MainWindow::OnSortChanged(kit::ComboboxEx& sender, int32_t, kit::Handle, int32_t, int32_t, int32_t, int32_t,
                                  int32_t) {
  if (&sender != &组合框EX_分类) return 0;
  return 0;
}

}  // namespace bz
