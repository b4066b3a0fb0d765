#pragma once
// Building a window from a layout resource and running it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "kit/bindings.h"
#include "kit/kit_types.h"

namespace bz::kit {

// What a layout binder hands back for one control: the binding that is to
// drive it (null: the control gets none and its events reach nobody).
struct BindRecord {
  ControlEx* binding = nullptr;
};

// The program's bindings in member order and the next one to give out.
struct BindingCursor {
  std::span<ControlEx* const> bindings;
  size_t next = 0;
};

// Binder requests: once before the first control, then once per control in
// layout order with the control's kind code.
inline constexpr int32_t kBinderBegin = 1;
inline constexpr int32_t kBinderBindControl = 2;
using LayoutBinder = int32_t (*)(int32_t request, int32_t kindCode, BindRecord& out, BindingCursor& cursor);

inline constexpr int32_t kBuildWindow = 0;        // build, deliver the create message, return the box
inline constexpr int32_t kBuildAndRunWindow = 1;  // ... then run the window's loop until it is gone

// Creates the window box and every control of the layout in layout order,
// hands each to the binder, shows the window and delivers the window box's
// create message. Bytes that are not a window layout build nothing (a note
// goes to stderr). Answers the window box's handle for kBuildWindow, 0 for
// kBuildAndRunWindow once the window is gone. An exception that a handler
// threw meanwhile is thrown again from here, after the window has been taken
// down without further messages. The widgets of windows taken down earlier
// are freed here when it is called outside every handler and loop; a window
// whose loop ran is freed when its loop has returned.
Handle LoadControlEx(int32_t mode, std::span<const uint8_t> layout, LayoutBinder binder, BindingCursor& cursor);

// Runs the UI events until the window box is gone; throws a handler's
// exception as LoadControlEx does.
void RunWindowLoop(Handle windowBox);

}  // namespace bz::kit
