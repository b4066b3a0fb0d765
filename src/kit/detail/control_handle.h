#pragma once
// A control's handle travels with its widget, so that the widget's event
// handlers know whom to report to.

#include <QWidget>

#include "kit/kit_types.h"

namespace bz::kit::detail {

inline constexpr const char* kHandleProperty = "bzKitHandle";

inline void SetHandleOf(QWidget* widget, Handle handle) {
  widget->setProperty(kHandleProperty, QVariant::fromValue<qulonglong>(handle));
}

}  // namespace bz::kit::detail
