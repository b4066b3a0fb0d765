#pragma once
// Between the kit's data (UTF-16 texts, ARGB numbers, font records, PNG
// bytes, skin containers) and the toolkit's types.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <functional>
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
// 64 megapixels: more than any wallpaper (8K is 33), far less than the
// gigabytes that a few kilobytes of compressed picture can declare.
inline constexpr int64_t kLargestPicturePixels = 8192LL * 8192;
// Pictures above this (16 megapixels, 64 MB decoded) are decoded by one
// thread at a time.
inline constexpr int64_t kTakingTurnsPixels = 4096LL * 4096;
// Every picture the kit decodes from bytes comes through here. An empty
// image for bytes that are no picture, and for a picture whose header
// declares more than kLargestPicturePixels, refused before the decoder
// allocates anything. (A format that cannot tell its size before decoding
// would be left to the toolkit's own allocation limit; every format the
// toolkit reads here tells it.)
// `scaledSize` is given the size the header declares and answers the size
// to decode at (an invalid size: as declared); a reader that can scales while
// it decodes, any other scales afterwards. Safe on any thread.
QImage ImageFrom(std::span<const uint8_t> bytes,
                 const std::function<QSize(QSize declared)>& scaledSize = nullptr);
// The same, as a pixmap.
QPixmap PixmapFrom(std::span<const uint8_t> bytes);
// The pictures of a skin container, in order.
std::vector<QPixmap> SkinFrom(std::span<const uint8_t> skin);

}  // namespace bz::kit::detail
