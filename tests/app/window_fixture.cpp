#include "window_fixture.h"

#include "kit/kernel.h"
#include "kit/layout_loader.h"

namespace bz::testing {

kit::Handle BuildMainWindow(MainWindow& window, const ByteBuffer& layout) {
  kit::CallInternalFunction_Ex(kit::kSetElementCallback, &MainWindow::ElementEventCallback);
  const auto bindings = window.BindingsInOrder();
  kit::BindingCursor cursor{bindings};
  return kit::LoadControlEx(kit::kBuildWindow, layout.bytes(), &MainWindow::LayoutBinder, cursor);
}

std::string ControlName(const kit::ControlEx& binding) {
  const QWidget* widget = kit::WidgetOf(binding.handle());
  return widget ? widget->objectName().toStdString() : std::string();
}

void RecordingWindow::Note(const char* handler, const kit::ControlEx& sender, std::vector<int64_t> values) {
  std::string call = std::string(handler) + "(" + ControlName(sender);
  for (const int64_t value : values) call += ", " + std::to_string(value);
  calls.push_back(call + ")");
}

}  // namespace bz::testing
