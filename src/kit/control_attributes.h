#pragma once
// Attributes of buttons, the tab control, edit boxes and combo boxes. The
// attribute numbers are the kit's (kit/format/layout_schema.h); a call with
// a handle of another kind, or an attribute the call does not serve, does
// nothing and answers 0 or false.

#include <cstdint>
#include <span>

#include "core/text.h"
#include "kit/kit_types.h"

namespace bz::kit {

// Button attribute 8: selected state, any value (0 reads as not selected).
int32_t GetAttribute_SuperbuttonEx(Handle button, int32_t attribute);
bool SetAttribute_SuperbuttonEx(Handle button, int32_t attribute, int32_t value);
// Button attribute 14: caption font, a FontDescriptor's bytes.
bool SetAttribute_SuperbuttonEx(Handle button, int32_t attribute, std::span<const uint8_t> bytes);

// Tab control attribute 8: the page shown.
int32_t GetAttribute_SelectthefolderEx(Handle tab, int32_t attribute);
bool SetAttribute_SelectthefolderEx(Handle tab, int32_t attribute, int32_t value);

// Edit box attribute 8: its text (the empty text for anything else).
Text GetAttribute_EditboxEx(Handle edit, int32_t attribute);
bool SetAttribute_EditboxEx(Handle edit, int32_t attribute, const Text& text);

// Appends an entry to the combo box's list (index -1; any other index
// inserts before it) with its text colour (ARGB) and height; answers the
// entry's index, -1 on failure. Adding entries from code raises no event.
int32_t InsertItem_DownlistEx_ComboboxEx(Handle combo, int32_t index, const Text& text, uint32_t colour,
                                         int32_t height);
// Combo attribute 29: the selected entry (-1 none). Selecting from code
// raises no event; the user's change raises the selection event.
int32_t GetAttribute_ComboboxEx(Handle combo, int32_t attribute);
bool SetAttribute_ComboboxEx(Handle combo, int32_t attribute, int32_t value);

}  // namespace bz::kit
