#pragma once
// The kit's modal message box: caption, text, one OK button; style 0x10
// shows the error icon. It loads the kernel when it is not loaded yet, so
// that start-up failures can be shown too. While the kit is ending its loops
// (after a handler's exception, or because the window it was shown over was
// taken down) it shows nothing and answers 0; a box that is up then closes.

#include <cstdint>

#include "core/text.h"

namespace bz::kit {

int32_t PresentMessageBox(const Text& text, const Text& caption, uint32_t style);

}  // namespace bz::kit
