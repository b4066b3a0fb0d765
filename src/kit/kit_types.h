#pragma once
// Handles, event codes and callback shapes of the DirectUI kit.

#include <cstdint>

namespace bz::kit {

// A control's handle; 0 is no control. Handles are never reused, so a stale
// handle names nothing and every call with it does nothing.
using Handle = uint64_t;

// An image made by LoadImageEx and released by DestroyImageEx.
enum class ImageHandle : uint64_t { None = 0 };

// Window messages of the window box.
inline constexpr uint32_t kCreateMessage = 1;
inline constexpr uint32_t kDestroyMessage = 2;
inline constexpr uint32_t kSizeMessage = 5;

// Control events: common events count up from 660, a kind's own events
// count down from 659.
inline constexpr int32_t kClickEvent = 660;
inline constexpr int32_t kHoverEvent = 669;  // first value: 1 entered, 0 left
inline constexpr int32_t kItemEnterEvent = 658;
inline constexpr int32_t kItemLeaveEvent = 659;
inline constexpr int32_t kSelectionChangedEvent = 659;

// Item element events.
inline constexpr int32_t kElementClick = 0x10000;
inline constexpr int32_t kElementEnter = 0x10008;
inline constexpr int32_t kElementLeave = 0x10009;

// Called for every event of an item element, with the list's handle and
// eight values: event code, 1 (an item), item index, -1 (no sub-item),
// element index, the pointer's x and y within the item, 0.
using ElementCallback = int32_t (*)(Handle list, int32_t code, int32_t scope, int32_t item, int32_t subItem,
                                    int32_t element, int32_t x, int32_t y, int32_t reserved);

}  // namespace bz::kit
