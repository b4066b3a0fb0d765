// The window's set-up when it is created, and its settings saved when it
// goes.

#include "app/main_window.h"

namespace bz {

int32_t MainWindow::OnCreate(const kit::ControlEx& sender) {
  if (&sender != &Exui主窗口) return 0;
  return 0;
}

void MainWindow::InitListTemplate() {}

int32_t MainWindow::SaveSettings(const kit::ControlEx& sender) {
  if (&sender != &Exui主窗口) return 0;
  return 0;
}

}  // namespace bz
