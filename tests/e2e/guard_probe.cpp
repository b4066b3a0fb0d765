// The program's main window with one handler that throws (the query
// button's click), run inside the program's start guard: what an exception
// thrown inside the window's loop does to the real program.

#include <stdexcept>

#include "app/main_window.h"
#include "app/run_app.h"
#include "app/wallpaper_app.h"

namespace {

class ThrowingWindow : public bz::MainWindow {
 public:
  // The probe is about the guard: it searches nothing, so that no message
  // about an unreachable service stands in the way.
  void SearchPage(const bz::Text&) override {}
  int32_t OnButtonClick(const bz::kit::ControlEx& sender) override {
    if (&sender == &超级按钮EX_查询) throw std::runtime_error("a handler failed");
    return MainWindow::OnButtonClick(sender);
  }
};

}  // namespace

int main() {
  bz::UseKitMessageBoxes();
  return bz::RunGuarded(true, [] {
    ThrowingWindow window;
    bz::RunMainWindow(window);
    return 0;
  });
}
