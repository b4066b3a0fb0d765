#pragma once
// Makes the widget of one layout record.

#include <QWidget>

#include <cstdint>

#include "kit/detail/kernel_state.h"
#include "kit/format/layout_record.h"

namespace bz::kit::detail {

BoxOwner CreateWindowBox(const LayoutRecord& root);
// Null for a kind the kit does not know.
QWidget* CreateControlWidget(const LayoutRecord& record, QWidget* parent);
// Where the children of `parent` on the given layout page go: the page of a
// tab control (page n + 1 is page n), else the parent itself.
QWidget* ContainerFor(QWidget* parent, int32_t page);

}  // namespace bz::kit::detail
