/*
 * Paints a picture from an id, encodes it and remembers the bytes. The id seeds a stream of
 * numbers, and colours, places and sizes are drawn from that stream, with the id lettered on top.
 * The store looks a picture up under one mutex, draws a missing one under a second and files it
 * under the first again, so a thread that wants a finished picture does not wait for one being
 * drawn.
 */
#include "pictures.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cstdint>
#include <stdexcept>

namespace bz::fixture {
namespace {

constexpr QSize kThumbnailSize(300, 200);
constexpr QSize kFullSize(1920, 1080);
constexpr int kJpegQuality = 95;
constexpr int kSpots = 14;

// A small deterministic stream of numbers (splitmix64) started from the id.
class Dice {
 public:
  // Folds the id into the starting state byte by byte, as FNV-1a does. The cast keeps bytes above
  // 127 from being sign-extended, which would make the result depend on whether char is signed.
  explicit Dice(std::string_view id) {
    for (const char c : id) state_ = (state_ ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  // The state itself only moves on by a fixed step; the mixing works on a copy, so it has no
  // effect on later numbers.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // A whole number in [0, below).
  int Below(int below) { return static_cast<int>(Next() % static_cast<std::uint64_t>(below)); }
  // The top 53 bits are as many as a double holds exactly, so the result is in [0, 1) and rounding
  // cannot lift it to 1.
  double Fraction() { return static_cast<double>(Next() >> 11) / static_cast<double>(1ull << 53); }

 private:
  std::uint64_t state_ = 14695981039346656037ull;
};

// The braces fix the order: x takes the first number and y the second.
QPointF PointIn(Dice& dice, const QSize& size) {
  return {dice.Fraction() * size.width(), dice.Fraction() * size.height()};
}

// Both sizes of a picture use up the same numbers, and lengths scale with the size, so a thumbnail
// resembles its full picture. Adding, removing or moving a use of the dice changes everything
// drawn after it.
QImage Draw(std::string_view id, const QSize& size) {
  Dice dice(id);
  const int hue = dice.Below(360);
  const QColor first = QColor::fromHsv(hue, 150 + dice.Below(100), 200 + dice.Below(55));
  // The second hue lies 90 to 269 degrees further round the circle and its brightness is 60 to 159
  // against 200 to 254, so the two ends stay distinct. With hue 300 and a draw of 100 it is 490 %
  // 360 = 130.
  const QColor second = QColor::fromHsv((hue + 90 + dice.Below(180)) % 360, 150 + dice.Below(100), 60 + dice.Below(100));

  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient background(PointIn(dice, size), PointIn(dice, size));
  background.setColorAt(0, first);
  background.setColorAt(1, second);
  painter.fillRect(image.rect(), background);

  // Soft spots and a few rings, so that each picture has detail of its own.
  const double unit = size.width() / 10.0;
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < kSpots; ++i) {
    const QPointF centre = PointIn(dice, size);
    // From 0.3 to 1.8 units: 9 to 54 pixels on a thumbnail, where the unit is 30, and about 58 to
    // 346 on a full picture, where it is 192.
    const double radius = unit * (0.3 + 1.5 * dice.Fraction());
    QRadialGradient spot(centre, radius);
    const QColor colour = QColor::fromHsv((hue + dice.Below(120)) % 360, 200, 255, 170);
    spot.setColorAt(0, colour);
    // The rim has the same colour at alpha 0, so a spot fades out without an edge.
    spot.setColorAt(1, QColor(colour.red(), colour.green(), colour.blue(), 0));
    painter.setBrush(spot);
    painter.drawEllipse(centre, radius, radius);
  }
  painter.setBrush(Qt::NoBrush);
  for (int i = 0; i < kSpots / 2; ++i) {
    painter.setPen(QPen(QColor::fromHsv((hue + 180) % 360, 120, 255, 140), unit * 0.05));
    const double radius = unit * (0.5 + 2 * dice.Fraction());
    painter.drawEllipse(PointIn(dice, size), radius, radius);
  }

  // Sized in pixels to follow the picture and not the screen's resolution: 50 on a thumbnail, 270
  // on a full picture.
  QFont font;
  font.setPixelSize(size.height() / 4);
  font.setBold(true);
  painter.setFont(font);
  const QString text = QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size()));
  painter.setPen(QColor(0, 0, 0, 150));
  // A dark copy goes down first, 4 pixels off on a thumbnail and 19 on a full picture, so the
  // white text stays readable on bright spots.
  painter.drawText(image.rect().translated(size.height() / 60 + 1, size.height() / 60 + 1), Qt::AlignCenter, text);
  painter.setPen(Qt::white);
  painter.drawText(image.rect(), Qt::AlignCenter, text);
  return image;
}

std::string Encoded(const QImage& image, PictureFormat format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format == PictureFormat::kJpeg ? "jpeg" : "png");
  if (format == PictureFormat::kJpeg) writer.setQuality(kJpegQuality);
  if (!writer.write(image)) throw std::runtime_error("cannot encode a picture: " + writer.errorString().toStdString());
  return bytes.toStdString();
}

}  // namespace

std::string Thumbnail(std::string_view id) { return Encoded(Draw(id, kThumbnailSize), PictureFormat::kJpeg); }

std::string FullPicture(std::string_view id, PictureFormat format) { return Encoded(Draw(id, kFullSize), format); }

// Two threads that miss the same key both draw it, one after the other; the second emplace then
// finds the key taken and changes nothing. The result is a copy because another thread may clear
// the map at any time.
template <class Draw>
std::string PictureStore::Remembered(std::string key, const Draw& draw) {
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = pictures_.find(key); found != pictures_.end()) return found->second;
  }
  std::string bytes;
  {
    const std::lock_guard lock(drawing_);
    bytes = draw();
  }
  const std::lock_guard lock(mutex_);
  // Emptying before the insert keeps the map at 256 entries or fewer.
  if (pictures_.size() >= kMostPictures) pictures_.clear();
  pictures_.emplace(std::move(key), bytes);
  return bytes;
}

std::string PictureStore::Thumbnail(std::string_view id) {
  // The prefix keeps the forms of one id apart. The lambda holds only a view of the id, which is
  // enough because it runs before Remembered returns. Without fixture:: the name would mean this
  // member.
  return Remembered("thumb/" + std::string(id), [id] { return fixture::Thumbnail(id); });
}

std::string PictureStore::FullPicture(std::string_view id, PictureFormat format) {
  return Remembered((format == PictureFormat::kJpeg ? "jpg/" : "png/") + std::string(id),
                    [id, format] { return fixture::FullPicture(id, format); });
}

}  // namespace bz::fixture
