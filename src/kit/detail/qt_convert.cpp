#include "kit/detail/qt_convert.h"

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

QPixmap PixmapFrom(std::span<const uint8_t> bytes) {
  QPixmap pixmap;
  if (!bytes.empty()) pixmap.loadFromData(bytes.data(), static_cast<uint>(bytes.size()));
  return pixmap;
}

std::vector<QPixmap> SkinFrom(std::span<const uint8_t> skin) {
  std::vector<QPixmap> pictures;
  for (const ByteBuffer& picture : ReadBytesList(skin)) pictures.push_back(PixmapFrom(picture.bytes()));
  return pictures;
}

}  // namespace bz::kit::detail
