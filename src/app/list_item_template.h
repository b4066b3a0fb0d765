#pragma once
// The ten elements that every item of the result list carries, by number.

#include <cstdint>

namespace bz {

struct ListItemTemplate {
  static constexpr int32_t kElementCount = 10;
  // Every item, and the thumbnail that fills it.
  static constexpr int32_t kItemWidth = 300;
  static constexpr int32_t kItemHeight = 200;
  static constexpr int32_t thumbnailElement = 0;        // the thumbnail
  static constexpr int32_t hoverOverlayElement = 1;     // shown while the pointer is over the item
  static constexpr int32_t resolutionTextElement = 2;
  static constexpr int32_t imageUrlElement = 3;         // never shown: the full-size picture's URL
  static constexpr int32_t downloadButtonElement = 4;
  static constexpr int32_t downloadedBadgeElement = 5;  // shown once the picture is saved
  static constexpr int32_t categoryTextElement = 6;
  static constexpr int32_t wallpaperButtonElement = 7;
  static constexpr int32_t purityTextElement = 8;
  static constexpr int32_t progressBarElement = 9;      // a download under way, or failed
};

}  // namespace bz
