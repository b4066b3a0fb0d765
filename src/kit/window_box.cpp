/*
 * Resolves handles to Qt widgets and moves, sizes or measures those. State and size calls on a
 * window go through WindowBoxWidget, calls on a control through WidgetOf. When no widget is found,
 * the setters answer false and the getters 0.
 */
#include "kit/window_box.h"

#include <QWidget>

#include "kit/detail/kernel_state.h"
#include "kit/lookup.h"

namespace bz::kit {
namespace {

using detail::Kernel;

// A window marked destroying counts as gone here, although its record can still be found.
QWidget* WindowBoxWidget(Handle box) {
  Kernel* kernel = Kernel::Get();
  const detail::WindowRecord* window = kernel ? kernel->FindWindow(box) : nullptr;
  return window && !window->destroying ? window->box.get() : nullptr;
}

}  // namespace

bool Destroy_WindowBoxEx(Handle windowBox) {
  Kernel* kernel = Kernel::Get();
  return kernel != nullptr && kernel->TakeDownWindow(windowBox, true);
}

bool SetLocation_WindowBoxEx(Handle windowBox, int32_t location) {
  QWidget* box = WindowBoxWidget(windowBox);
  if (box == nullptr) return false;
  switch (location) {
    case kRestoreWindow: box->showNormal(); return true;
    case kMaximiseWindow: box->showMaximized(); return true;
    case kMinimiseWindow: box->showMinimized(); return true;
    default: return false;
  }
}

int32_t GetWidth_WindowBoxEx(Handle windowBox) {
  const QWidget* box = WindowBoxWidget(windowBox);
  // frameGeometry includes the title bar and borders, unlike the width() used for controls: a
  // content area 800 wide with 1-pixel borders gives 802.
  return box ? box->frameGeometry().width() : 0;
}

int32_t GetHeight_WindowBoxEx(Handle windowBox) {
  const QWidget* box = WindowBoxWidget(windowBox);
  return box ? box->frameGeometry().height() : 0;
}

bool ControlSetLeft(Handle control, int32_t left) {
  QWidget* widget = WidgetOf(control);
  // move sets both coordinates, so the current y is passed back unchanged.
  if (widget) widget->move(left, widget->y());
  return widget != nullptr;
}

bool ControlSetTop(Handle control, int32_t top) {
  QWidget* widget = WidgetOf(control);
  if (widget) widget->move(widget->x(), top);
  return widget != nullptr;
}

bool ControlSetWidth(Handle control, int32_t width) {
  QWidget* widget = WidgetOf(control);
  // Qt keeps the result within the widget's minimum and maximum size, so true means that the
  // control was found, not that it now has exactly this width.
  if (widget) widget->resize(width, widget->height());
  return widget != nullptr;
}

bool ControlSetHeight(Handle control, int32_t height) {
  QWidget* widget = WidgetOf(control);
  if (widget) widget->resize(widget->width(), height);
  return widget != nullptr;
}

int32_t ControlGetWidth(Handle control) {
  const QWidget* widget = WidgetOf(control);
  return widget ? widget->width() : 0;
}

int32_t ControlGetHeight(Handle control) {
  const QWidget* widget = WidgetOf(control);
  return widget ? widget->height() : 0;
}

}  // namespace bz::kit
