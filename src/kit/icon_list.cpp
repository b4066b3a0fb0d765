/*
 * Offers the icon list's functions on plain handles and passes the work to the list's widget. Each
 * call looks the widget up afresh through the kernel and answers a neutral value, such as false,
 * -1 or an empty text, when there is none. Definitions and item data each run through one shared
 * helper, so the public functions differ mainly in the kind and the fields they fill in. No state
 * is kept here; items, definitions and data belong to the widget.
 */
#include "kit/icon_list.h"

#include <QApplication>

#include "kit/detail/icon_list_widget.h"
#include "kit/detail/kernel_state.h"
#include "kit/detail/qt_convert.h"

namespace bz::kit {
namespace {

using detail::ElementData;
using detail::ElementDefinition;
using detail::ElementKind;
using detail::IconListWidget;

// Null when there is no kernel or it yields no such widget, so each caller tests the result before
// use.
IconListWidget* List(Handle list) {
  detail::Kernel* kernel = detail::Kernel::Get();
  return kernel ? kernel->WidgetAs<IconListWidget>(list) : nullptr;
}

bool Define(Handle list, int32_t element, ElementKind kind, ElementCallback callback, ElementRect rect,
            std::span<const uint8_t> font, std::span<const uint8_t> skin) {
  IconListWidget* widget = List(list);
  // Tested before the definition is built, so no font or skin is converted for a missing list.
  if (widget == nullptr) return false;
  ElementDefinition definition{kind, QRect(rect.left, rect.top, rect.width, rect.height), callback,
                               detail::FontFrom(font, QApplication::font()), detail::SkinFrom(skin)};
  return widget->DefineElement(element, std::move(definition));
}

bool SetData(Handle list, int32_t item, int32_t element, ElementData data) {
  IconListWidget* widget = List(list);
  return widget && widget->SetElementData(item, element, std::move(data));
}

}  // namespace

// The index in the answer comes from the widget. -1 means append as an argument but failure as a
// result.
int32_t InsertItem_IcoListboxEx(Handle list, int32_t index) {
  IconListWidget* widget = List(list);
  return widget ? widget->InsertItem(index) : -1;
}

bool DeleteItem_IcoListboxEx(Handle list, int32_t index) {
  IconListWidget* widget = List(list);
  return widget && widget->DeleteItem(index);
}

// 0 stands for an empty list and for a handle without a list alike.
int32_t GetItemCount_IcoListboxEx(Handle list) {
  const IconListWidget* widget = List(list);
  return widget ? widget->ItemCount() : 0;
}

ItemKey GetItemKey_IcoListboxEx(Handle list, int32_t index) {
  const IconListWidget* widget = List(list);
  return widget ? widget->KeyOf(index) : kNoItemKey;
}

// Test the answer before passing it on: -1 means the item is gone, but DeleteItem_IcoListboxEx
// takes -1 as every item and InsertItem_IcoListboxEx as append.
int32_t FindItem_IcoListboxEx(Handle list, ItemKey key) {
  const IconListWidget* widget = List(list);
  return widget ? widget->IndexOf(key) : -1;
}

bool ControlInsertElem(Handle list, int32_t count) {
  IconListWidget* widget = List(list);
  // A negative count is refused here, before the widget sees it; 0 is passed on.
  if (widget == nullptr || count < 0) return false;
  widget->SetElementCount(count);
  return true;
}

bool ControlSetElemAttribute_Imsge(Handle list, int32_t element, ElementCallback callback, ElementRect rect) {
  return Define(list, element, ElementKind::Picture, callback, rect, {}, {});
}

bool ControlSetElemAttribute_Text(Handle list, int32_t element, ElementCallback callback, ElementRect rect,
                                  std::span<const uint8_t> font) {
  return Define(list, element, ElementKind::Text, callback, rect, font, {});
}

bool ControlSetElemAttribute_Button(Handle list, int32_t element, ElementCallback callback, ElementRect rect,
                                    std::span<const uint8_t> skin, std::span<const uint8_t> font) {
  // Define takes the font before the skin, the reverse of this function's parameters. Both are
  // byte spans, so the compiler would not notice a swap.
  return Define(list, element, ElementKind::Button, callback, rect, font, skin);
}

bool ControlSetElemAttribute_Progressbar(Handle list, int32_t element, ElementCallback callback, ElementRect rect,
                                         std::span<const uint8_t> skin) {
  return Define(list, element, ElementKind::ProgressBar, callback, rect, {}, skin);
}

bool ControlSetElemData_Imsge(Handle list, int32_t item, int32_t element, bool visible, ImageHandle image,
                              int32_t value) {
  // ElementData is filled by position: visible, text, value, image handle, decoded picture. The
  // empty last field drops a picture set earlier from bytes.
  return SetData(list, item, element, {visible, {}, value, image, {}});
}

bool ControlSetElemData_Imsge(Handle list, int32_t item, int32_t element, bool visible,
                              std::span<const uint8_t> picture, int32_t value) {
  // The handle is set to None, so only one of the two picture sources is in use. The bytes are
  // decoded before SetData looks for the list.
  return SetData(list, item, element, {visible, {}, value, ImageHandle::None, detail::ImageFrom(picture)});
}

bool ControlSetElemData_Text(Handle list, int32_t item, int32_t element, bool visible, const Text& text,
                             int32_t value) {
  return SetData(list, item, element, {visible, text, value, ImageHandle::None, {}});
}

bool ControlSetElemData_Button(Handle list, int32_t item, int32_t element, bool visible, const Text& caption,
                               int32_t value) {
  return SetData(list, item, element, {visible, caption, value, ImageHandle::None, {}});
}

bool ControlSetElemData_Progressbar(Handle list, int32_t item, int32_t element, bool visible, int32_t value) {
  // The value goes on unclamped, so kProgressBusy (-1) and kProgressFailed (-2) reach the widget
  // as they are.
  return SetData(list, item, element, {visible, {}, value, ImageHandle::None, {}});
}

Text ControlGetElemData_Text(Handle list, int32_t item, int32_t element) {
  const IconListWidget* widget = List(list);
  const ElementData* data = widget ? widget->DataAt(item, element) : nullptr;
  // The text is returned by value, so the caller holds no pointer into the widget's data.
  return data ? data->text : Text();
}

std::optional<ElementState> ControlGetElemState(Handle list, int32_t item, int32_t element) {
  const IconListWidget* widget = List(list);
  const ElementData* data = widget ? widget->DataAt(item, element) : nullptr;
  if (data == nullptr) return std::nullopt;
  // hasPicture covers both sources: a picture set from bytes gives true with image None, so image
  // alone does not tell whether there is one.
  return ElementState{data->visible, data->text, data->value,
                      data->image != ImageHandle::None || !data->picture.isNull(), data->image};
}

}  // namespace bz::kit
