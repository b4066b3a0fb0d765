#include "kit/detail/qt_convert.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <mutex>

#include "kit/format/font_descriptor.h"
#include "kit/format/layout_record.h"

namespace bz::kit::detail {

QFont FontFrom(std::span<const uint8_t> descriptor, const QFont& fallback) {
  const auto record = FontDescriptor::FromBytes(descriptor);
  if (!record) return fallback;
  QFont font(fallback);
  if (!record->face.empty()) font.setFamily(ToQString(record->face));
  if (record->size > 0) font.setPixelSize(record->size);
  font.setBold(record->style == FontDescriptor::kBold);
  return font;
}

QImage ImageFrom(std::span<const uint8_t> bytes, const std::function<QSize(QSize declared)>& scaledSize) {
  if (bytes.empty()) return {};
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The header's size, read before the decoder allocates the picture.
  const QSize size = reader.size();
  const int64_t pixels = size.isValid() ? static_cast<int64_t>(size.width()) * size.height() : 0;
  if (pixels > kLargestPicturePixels) return {};
  if (scaledSize) {
    if (const QSize wanted = scaledSize(size); wanted.isValid() && wanted != size) reader.setScaledSize(wanted);
  }
  // A reader that cannot scale while it decodes holds the whole picture for
  // a moment, four bytes a pixel: threads that decode such large pictures
  // take turns, so that a page of them never holds many at once.
  if (pixels <= kTakingTurnsPixels) return reader.read();
  static std::mutex largeDecodes;
  const std::lock_guard turn(largeDecodes);
  return reader.read();
}

QPixmap PixmapFrom(std::span<const uint8_t> bytes) { return QPixmap::fromImage(ImageFrom(bytes)); }

std::vector<QPixmap> SkinFrom(std::span<const uint8_t> skin) {
  std::vector<QPixmap> pictures;
  for (const ByteBuffer& picture : ReadBytesList(skin)) pictures.push_back(PixmapFrom(picture.bytes()));
  return pictures;
}

}  // namespace bz::kit::detail
