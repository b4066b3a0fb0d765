#pragma once
// The one tip box: a text at the mouse pointer that closes by itself.

#include <cstdint>

#include "core/text.h"

namespace bz::kit {

struct TipBox {
  Text text;
  int32_t closeAfterMs = 3000;
  int32_t padding = 4;
  uint32_t background = 0xff2b2b2b;  // ARGB
  uint32_t border = 0xff3a3a3a;
  int32_t borderWidth = 1;
  uint32_t textColour = 0xffd2d3d3;
  int32_t opacity = 255;  // 0 transparent to 255 opaque
};

// Shows the tip at the pointer, replacing one that is open.
bool PopUpTipBoxEx(const TipBox& tip);
void CloseTipBoxEx();

}  // namespace bz::kit
