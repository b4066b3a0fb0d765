#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "kit/detail/kernel_state.h"
#include "kit/images.h"
#include "kit_test_support.h"

namespace bz::kit {
namespace {

ByteBuffer Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return ByteBuffer(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

class Images : public testing::KitTest {};

const QImage& Shown(ImageHandle image) { return *detail::Kernel::Get()->FindImage(image); }

TEST_F(Images, PicturesOfAnyReadableFormatCoverTheWantedSize) {
  QImage wide(600, 200, QImage::Format_RGB32);
  wide.fill(Qt::red);
  for (const char* format : {"PNG", "JPG", "BMP"}) {
    const ImageHandle image = LoadImageEx(Encoded(wide, format).bytes(), 300, 200);
    ASSERT_NE(image, ImageHandle::None) << format;
    EXPECT_EQ(Shown(image).size(), QSize(300, 200)) << format;
    EXPECT_TRUE(DestroyImageEx(image));
  }
  const ImageHandle asIs = LoadImageEx(Encoded(wide, "PNG").bytes(), 0, 0);
  EXPECT_EQ(Shown(asIs).size(), QSize(600, 200));
  DestroyImageEx(asIs);
}

TEST_F(Images, BytesThatAreNoPictureGiveAnEmptyImageReleasedLikeAnyOther) {
  for (const ByteBuffer& bytes : {ByteBuffer(), ByteBuffer(std::string_view("<html>not found</html>"))}) {
    const ImageHandle image = LoadImageEx(bytes.bytes(), 300, 200);
    ASSERT_NE(image, ImageHandle::None);
    EXPECT_TRUE(Shown(image).isNull());
    EXPECT_TRUE(DestroyImageEx(image));
  }
}

TEST_F(Images, EachImageIsReleasedOnceAndCounted) {
  const ImageCounts before = GetImageCounts();
  const ImageHandle a = LoadImageEx({}, 1, 1);
  const ImageHandle b = LoadImageEx({}, 1, 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(GetImageCounts().live, before.live + 2);
  EXPECT_TRUE(DestroyImageEx(a));
  EXPECT_FALSE(DestroyImageEx(a));
  EXPECT_FALSE(DestroyImageEx(ImageHandle{999999}));
  const ImageCounts after = GetImageCounts();
  EXPECT_EQ(after.live, before.live + 1);
  EXPECT_EQ(after.released, before.released + 1);
  EXPECT_EQ(after.refused, before.refused + 2);
  DestroyImageEx(b);
}

}  // namespace
}  // namespace bz::kit
