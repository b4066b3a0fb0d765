/*
 * Reads and writes single attributes of live controls by handle. Each call resolves the handle to
 * the one widget class it serves, then compares the attribute number, and touches the widget only
 * when both fit. The work itself is done by the widget's own methods, so a change made here shows
 * as the widget decides.
 */
#include "kit/control_attributes.h"

#include <QLineEdit>

#include "kit/detail/button_widget.h"
#include "kit/detail/kernel_state.h"
#include "kit/detail/qt_convert.h"
#include "kit/detail/small_widgets.h"
#include "kit/detail/window_widgets.h"
#include "kit/format/layout_schema.h"

namespace bz::kit {
namespace {

// Null both when no kernel exists and when WidgetAs finds no W for the handle, so callers need a
// single test.
template <class W>
W* Widget(Handle control) {
  detail::Kernel* kernel = detail::Kernel::Get();
  return kernel ? kernel->WidgetAs<W>(control) : nullptr;
}

}  // namespace

// An answer of 0 can mean an unselected button as well as a handle or attribute that does not fit.
int32_t GetAttribute_SuperbuttonEx(Handle button, int32_t attribute) {
  const auto* widget = Widget<detail::ButtonWidget>(button);
  return widget && attribute == button_attribute::kSelected ? widget->selected() : 0;
}

bool SetAttribute_SuperbuttonEx(Handle button, int32_t attribute, int32_t value) {
  auto* widget = Widget<detail::ButtonWidget>(button);
  if (widget == nullptr || attribute != button_attribute::kSelected) return false;
  widget->SetSelected(value);
  return true;
}

bool SetAttribute_SuperbuttonEx(Handle button, int32_t attribute, std::span<const uint8_t> bytes) {
  auto* widget = Widget<detail::ButtonWidget>(button);
  if (widget == nullptr || attribute != button_attribute::kCaptionFont) return false;
  // The button's present font goes along with the bytes, where the factory passes the
  // application's font.
  widget->SetCaptionFont(detail::FontFrom(bytes, widget->look().captionFont));
  return true;
}

int32_t GetAttribute_SelectthefolderEx(Handle tab, int32_t attribute) {
  const auto* widget = Widget<detail::TabWidget>(tab);
  return widget && attribute == tab_attribute::kPage ? widget->CurrentPage() : 0;
}

bool SetAttribute_SelectthefolderEx(Handle tab, int32_t attribute, int32_t value) {
  auto* widget = Widget<detail::TabWidget>(tab);
  // SetCurrentPage runs only when handle and attribute fit; its own result is the answer, so a
  // page it refuses gives false too.
  return widget && attribute == tab_attribute::kPage && widget->SetCurrentPage(value);
}

Text GetAttribute_EditboxEx(Handle edit, int32_t attribute) {
  const auto* widget = Widget<QLineEdit>(edit);
  return widget && attribute == edit_attribute::kText ? detail::FromQString(widget->text()) : Text();
}

bool SetAttribute_EditboxEx(Handle edit, int32_t attribute, const Text& text) {
  auto* widget = Widget<QLineEdit>(edit);
  if (widget == nullptr || attribute != edit_attribute::kText) return false;
  widget->setText(detail::ToQString(text));
  // setText leaves the cursor at the end, which would scroll a long text to its tail; position 0
  // shows its beginning.
  widget->setCursorPosition(0);
  return true;
}

int32_t InsertItem_DownlistEx_ComboboxEx(Handle combo, int32_t index, const Text& text, uint32_t colour,
                                         int32_t height) {
  auto* widget = Widget<detail::ComboWidget>(combo);
  return widget ? widget->AddEntry(index, detail::ToQString(text), detail::Colour(colour), height) : -1;
}

int32_t GetAttribute_ComboboxEx(Handle combo, int32_t attribute) {
  const auto* widget = Widget<detail::ComboWidget>(combo);
  // Entry 0 is a real selection, so 0 alone does not prove that the handle was a combo box.
  return widget && attribute == combo_attribute::kSelection ? widget->currentIndex() : 0;
}

bool SetAttribute_ComboboxEx(Handle combo, int32_t attribute, int32_t value) {
  auto* widget = Widget<detail::ComboWidget>(combo);
  if (widget == nullptr || attribute != combo_attribute::kSelection) return false;
  // True says that handle and attribute fitted; what happens to a value that names no entry is
  // left to Select.
  widget->Select(value);
  return true;
}

}  // namespace bz::kit
