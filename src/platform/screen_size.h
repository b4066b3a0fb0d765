#pragma once
// The primary screen's size in physical pixels.

#include <cstdint>

namespace bz::platform {

struct ScreenSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The primary screen's geometry times its device pixel ratio, rounded;
// 0 x 0 without a GUI application or without a screen. Call it on the
// GUI thread.
ScreenSize PrimaryScreenSize();

}  // namespace bz::platform
