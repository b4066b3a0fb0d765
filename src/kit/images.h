#pragma once
// Images made from bytes and released explicitly.

#include <cstdint>
#include <memory>
#include <span>

#include "kit/kit_types.h"

namespace bz::kit {

// A picture decoded from bytes, ready to become a kit image. Decoding is the
// slow part of making an image, and it may run on any thread; the kit image
// itself is made on the UI thread. Copies share the pixels.
class DecodedImage {
 public:
  struct Pixels;

  DecodedImage() = default;
  explicit DecodedImage(std::shared_ptr<const Pixels> pixels) : pixels_(std::move(pixels)) {}
  // True for bytes that were no picture, or one refused for its size.
  bool empty() const;
  const Pixels* pixels() const { return pixels_.get(); }

 private:
  std::shared_ptr<const Pixels> pixels_;
};

// Decodes any picture format the toolkit reads, on any thread, and scales it
// to cover width x height (centre kept, edges cut; no scaling when either is
// 0 or less). A reader that can scale while it decodes (JPEG can) decodes
// straight to about that size, so a large picture costs little more than a
// small one. Bytes that are no picture, and pictures whose header declares
// more than 64 megapixels (refused before they are decoded), give an empty
// picture.
DecodedImage DecodeImageEx(std::span<const uint8_t> bytes, int32_t width, int32_t height);

// On the UI thread: the kit image of a decoded picture. An empty picture
// gives an empty image, which shows nothing and is released like any other.
// None only without a kernel.
ImageHandle LoadImageEx(const DecodedImage& picture);
// Both at once: LoadImageEx(DecodeImageEx(bytes, width, height)).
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
