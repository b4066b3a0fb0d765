#pragma once
// Calls on the window box and on any control's position and size.

#include <cstdint>

#include "kit/kit_types.h"

namespace bz::kit {

// Delivers the destroy message (the window's controls still answer during
// it), takes the window down and ends its loop. False for a box that is
// already gone.
bool Destroy_WindowBoxEx(Handle windowBox);

inline constexpr int32_t kRestoreWindow = 0;
inline constexpr int32_t kMaximiseWindow = 1;
inline constexpr int32_t kMinimiseWindow = 2;
bool SetLocation_WindowBoxEx(Handle windowBox, int32_t location);

// The window's outer size in pixels.
int32_t GetWidth_WindowBoxEx(Handle windowBox);
int32_t GetHeight_WindowBoxEx(Handle windowBox);

// Position and size relative to the control's parent.
bool ControlSetLeft(Handle control, int32_t left);
bool ControlSetTop(Handle control, int32_t top);
bool ControlSetWidth(Handle control, int32_t width);
bool ControlSetHeight(Handle control, int32_t height);
int32_t ControlGetWidth(Handle control);
int32_t ControlGetHeight(Handle control);

}  // namespace bz::kit
