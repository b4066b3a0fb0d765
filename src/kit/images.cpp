#include "kit/images.h"

#include <QImage>

#include "kit/detail/kernel_state.h"
#include "kit/detail/qt_convert.h"

namespace bz::kit {
namespace {

// Scaled to cover the wanted size, then cut to it around the centre.
QImage Cover(const QImage& image, int32_t width, int32_t height) {
  if (image.isNull() || width <= 0 || height <= 0) return image;
  const QImage scaled =
      image.scaled(width, height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  return scaled.copy((scaled.width() - width) / 2, (scaled.height() - height) / 2, width, height);
}

}  // namespace

ImageHandle LoadImageEx(std::span<const uint8_t> bytes, int32_t width, int32_t height) {
  detail::Kernel* kernel = detail::Kernel::Get();
  if (kernel == nullptr) return ImageHandle::None;
  return kernel->AddImage(Cover(detail::ImageFrom(bytes), width, height));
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
