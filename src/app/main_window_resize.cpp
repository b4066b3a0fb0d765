// The controls' places after the window's size changed.

#include "app/main_window.h"

namespace bz {

int32_t MainWindow::OnResize(const kit::ControlEx& sender) {
  if (&sender != &Exui主窗口) return 0;
  return 0;
}

}  // namespace bz
