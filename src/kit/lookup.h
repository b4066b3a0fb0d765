#pragma once
// From handles to what stands behind them, for code that needs the binding
// of a control it is given (element and task entries) and for tests.

#include "kit/bindings.h"
#include "kit/kit_types.h"

class QWidget;

namespace bz::kit {

// Null for a handle that names no live control, or a control without binding.
ControlEx* BindingOf(Handle control);
QWidget* WidgetOf(Handle control);
// 0 for a widget that is no control of the kit.
Handle HandleOf(const QWidget* widget);

}  // namespace bz::kit
