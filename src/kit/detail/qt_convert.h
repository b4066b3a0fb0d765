#pragma once
// Between the kit's data (UTF-16 texts, ARGB numbers, font records, PNG
// bytes, skin containers) and the toolkit's types.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

#include "core/text.h"

namespace bz::kit::detail {

inline QString ToQString(const Text& text) { return QString::fromStdU16String(text); }
inline Text FromQString(const QString& text) { return text.toStdU16String(); }

inline QColor Colour(int32_t argb) { return QColor::fromRgba(static_cast<QRgb>(static_cast<uint32_t>(argb))); }
inline QColor Colour(uint32_t argb) { return QColor::fromRgba(static_cast<QRgb>(argb)); }

// The font a font record describes (its size in pixels), or `fallback` for
// bytes that hold none.
QFont FontFrom(std::span<const uint8_t> descriptor, const QFont& fallback);
// An empty pixmap for bytes that are no picture.
QPixmap PixmapFrom(std::span<const uint8_t> bytes);
// The pictures of a skin container, in order.
std::vector<QPixmap> SkinFrom(std::span<const uint8_t> skin);

}  // namespace bz::kit::detail
