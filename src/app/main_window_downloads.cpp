// The items' download and set-as-wallpaper buttons and the download
// workers.

#include "app/main_window.h"

namespace bz {

int32_t MainWindow::OnItemElementEvent(const kit::ControlEx& sender, int32_t, int32_t, int32_t) {
  if (&sender != &图标列表框EX_壁纸) return 0;
  return 0;
}

void MainWindow::StartDownloadWorker(int32_t, int32_t) {}

}  // namespace bz
