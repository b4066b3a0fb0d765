#include "kit/images.h"

#include <QImage>

#include <cmath>

#include "kit/detail/kernel_state.h"
#include "kit/detail/qt_convert.h"

namespace bz::kit {

struct DecodedImage::Pixels {
  QImage image;
};

namespace {

// Scaled to cover the wanted size, then cut to it around the centre.
QImage Cover(const QImage& image, int32_t width, int32_t height) {
  if (image.isNull() || width <= 0 || height <= 0 || image.size() == QSize(width, height)) return image;
  const QImage scaled =
      image.scaled(width, height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  return scaled.copy((scaled.width() - width) / 2, (scaled.height() - height) / 2, width, height);
}

// The size, in whole pixels, at which a picture of `size` just covers
// width x height; no size to ask for when there is nothing to scale.
QSize CoveringSize(QSize size, int32_t width, int32_t height) {
  if (!size.isValid() || size.isEmpty() || width <= 0 || height <= 0) return {};
  const double scale = std::max(static_cast<double>(width) / size.width(),
                                static_cast<double>(height) / size.height());
  return {std::max(width, static_cast<int>(std::ceil(size.width() * scale))),
          std::max(height, static_cast<int>(std::ceil(size.height() * scale)))};
}

}  // namespace

bool DecodedImage::empty() const { return pixels_ == nullptr || pixels_->image.isNull(); }

DecodedImage DecodeImageEx(std::span<const uint8_t> bytes, int32_t width, int32_t height) {
  const QImage decoded = detail::ImageFrom(
      bytes, [&](QSize declared) { return CoveringSize(declared, width, height); });
  return DecodedImage(std::make_shared<const DecodedImage::Pixels>(Cover(decoded, width, height)));
}

ImageHandle LoadImageEx(const DecodedImage& picture) {
  detail::Kernel* kernel = detail::Kernel::Get();
  if (kernel == nullptr) return ImageHandle::None;
  return kernel->AddImage(picture.pixels() ? picture.pixels()->image : QImage());
}

ImageHandle LoadImageEx(std::span<const uint8_t> bytes, int32_t width, int32_t height) {
  return LoadImageEx(DecodeImageEx(bytes, width, height));
}

bool DestroyImageEx(ImageHandle image) {
  detail::Kernel* kernel = detail::Kernel::Get();
  return kernel != nullptr && kernel->RemoveImage(image);
}

ImageCounts GetImageCounts() {
  const detail::Kernel* kernel = detail::Kernel::Get();
  return kernel ? kernel->imageCounts() : ImageCounts{};
}

}  // namespace bz::kit
