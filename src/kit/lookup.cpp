/*
 * Resolves a handle through the kernel's control record to its binding or widget. The way back
 * reads a property kept on the widget itself and so works without a kernel.
 */
#include "kit/lookup.h"

#include <QVariant>
#include <QWidget>

#include "kit/detail/control_handle.h"
#include "kit/detail/kernel_state.h"

namespace bz::kit {

ControlEx* BindingOf(Handle control) {
  detail::Kernel* kernel = detail::Kernel::Get();
  detail::ControlRecord* record = kernel ? kernel->Find(control) : nullptr;
  return record ? record->binding : nullptr;
}

QWidget* WidgetOf(Handle control) {
  detail::Kernel* kernel = detail::Kernel::Get();
  detail::ControlRecord* record = kernel ? kernel->Find(control) : nullptr;
  return record ? record->widget.data() : nullptr;
}

Handle HandleOf(const QWidget* widget) {
  if (widget == nullptr) return 0;
  // A widget that was never given the property yields an invalid QVariant, hence 0.
  const QVariant handle = widget->property(detail::kHandleProperty);
  return handle.isValid() ? handle.value<qulonglong>() : 0;
}

}  // namespace bz::kit
