#pragma once
// The folder picker: the toolkit's directory dialog with a title and an
// editable path field, with no owner window and not modal, so the windows
// stay usable while it is open (their handlers run inside PickFolder, and
// a second picker can open inside the first). Taking down a window that was
// open when the picker opened closes the picker as cancelled.

#include <functional>

#include "core/text.h"

namespace bz::kit {

// The chosen folder's path (no trailing "/" but for the root "/"), or the
// empty text when the picker was cancelled or the choice has no path.
Text PickFolder(const Text& title);

// Tests answer the picker instead of a person: while a picker is installed,
// PickFolder calls it in place of the dialog. Answers the one it replaces;
// an empty function restores the dialog.
using FolderPicker = std::function<Text(const Text& title)>;
FolderPicker SetFolderPicker(FolderPicker picker);

}  // namespace bz::kit
