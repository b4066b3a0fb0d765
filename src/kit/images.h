#pragma once
// Images made from bytes and released explicitly.

#include <cstdint>
#include <span>

#include "kit/kit_types.h"

namespace bz::kit {

// Decodes any picture format the toolkit reads and scales it to cover
// width x height (centre kept, edges cut; no scaling when either is 0 or
// less). Bytes that are no picture, and pictures whose header declares more
// than 64 megapixels (refused before they are decoded), give an empty image,
// which shows nothing and is released like any other. None only without a
// kernel.
ImageHandle LoadImageEx(std::span<const uint8_t> bytes, int32_t width, int32_t height);
// True once per image; false for an image that is released or unknown.
bool DestroyImageEx(ImageHandle image);

struct ImageCounts {
  int64_t live = 0;
  int64_t released = 0;
  int64_t refused = 0;  // releases of images that were not live
};
ImageCounts GetImageCounts();

}  // namespace bz::kit
