#pragma once
// The icon list box: a scrolling grid of items that all carry the same
// elements (pictures, texts, buttons, progress bars). Elements are defined
// once per list; each item holds its own data per element: a visible flag,
// a text, a picture and a value. An element starts hidden and empty.
//
// The list raises item enter (658) and leave (659) with the item's index as
// first value, and reports clicks on an element and the pointer entering and
// leaving it to the element's callback. Only visible elements are hit; the
// highest-numbered element is on top.

#include <cstdint>
#include <optional>
#include <span>

#include "core/text.h"
#include "kit/kit_types.h"

namespace bz::kit {

struct ElementRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Every item gets a key when it is inserted, which no other item of the
// list ever gets: unlike its index, which the items after an insert or a
// removal change and a newer item takes over, the key names that one item
// for as long as it lives. A key means something only to its own list;
// kNoItemKey names no item.
using ItemKey = uint64_t;
inline constexpr ItemKey kNoItemKey = 0;

// The value of a progress bar's data: 0 to 100 fills that share of it;
// kProgressBusy shows a segment sweeping along it (work under way whose
// share is not known); kProgressFailed shows the whole bar in the skin's
// failed picture, or red where the skin has none.
inline constexpr int32_t kProgressBusy = -1;
inline constexpr int32_t kProgressFailed = -2;

// Index -1 appends. Answers the new item's index, -1 on failure.
//
// An append moves no item: the pointer stays over what it is over, and a
// press under way still clicks. An insert or a removal that moves or
// removes the item under the pointer first raises the element leave and
// the item leave for it (with the index it still has), and forgets a press
// on an item that moves or goes.
int32_t InsertItem_IcoListboxEx(Handle list, int32_t index);
// Index -1 removes every item.
bool DeleteItem_IcoListboxEx(Handle list, int32_t index);
int32_t GetItemCount_IcoListboxEx(Handle list);
// The key of the item at `index`; kNoItemKey when there is no such item.
ItemKey GetItemKey_IcoListboxEx(Handle list, int32_t index);
// The index the item with `key` has now; -1 when it is gone.
int32_t FindItem_IcoListboxEx(Handle list, ItemKey key);

// How many elements each item has; definitions start as empty pictures.
bool ControlInsertElem(Handle list, int32_t count);
// Element definitions. A null callback means the one registered with
// CallInternalFunction_Ex. Fonts are FontDescriptor bytes (none: the kit's
// font); skins are the kit's skin containers (normal, hover, pressed
// picture; for a progress bar: track, fill and, where it has one, the
// failed bar). A bar's pictures stretch by their middle: their ends keep
// their shape.
bool ControlSetElemAttribute_Imsge(Handle list, int32_t element, ElementCallback callback, ElementRect rect);
bool ControlSetElemAttribute_Text(Handle list, int32_t element, ElementCallback callback, ElementRect rect,
                                  std::span<const uint8_t> font);
bool ControlSetElemAttribute_Button(Handle list, int32_t element, ElementCallback callback, ElementRect rect,
                                    std::span<const uint8_t> skin, std::span<const uint8_t> font);
bool ControlSetElemAttribute_Progressbar(Handle list, int32_t element, ElementCallback callback, ElementRect rect,
                                         std::span<const uint8_t> skin);

// Each replaces all of an element's data at once. A picture is an image
// handle (the list only shows it: it stays the caller's to release) or the
// bytes of a picture the list decodes and keeps (as LoadImageEx decodes:
// no picture, or one too large, shows nothing). False for an item or
// element that does not exist.
bool ControlSetElemData_Imsge(Handle list, int32_t item, int32_t element, bool visible, ImageHandle image,
                              int32_t value);
bool ControlSetElemData_Imsge(Handle list, int32_t item, int32_t element, bool visible,
                              std::span<const uint8_t> picture, int32_t value);
bool ControlSetElemData_Text(Handle list, int32_t item, int32_t element, bool visible, const Text& text,
                             int32_t value);
bool ControlSetElemData_Button(Handle list, int32_t item, int32_t element, bool visible, const Text& caption,
                               int32_t value);
// A progress bar's data: its visible flag and its value (see kProgressBusy).
bool ControlSetElemData_Progressbar(Handle list, int32_t item, int32_t element, bool visible, int32_t value);
// The element's text; the empty text when the item or element does not exist.
Text ControlGetElemData_Text(Handle list, int32_t item, int32_t element);

struct ElementState {
  bool visible = false;
  Text text;
  int32_t value = 0;
  bool hasPicture = false;
  ImageHandle image = ImageHandle::None;
};
std::optional<ElementState> ControlGetElemState(Handle list, int32_t item, int32_t element);

}  // namespace bz::kit
