#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kit/detail/kernel_state.h"
#include "kit/icon_list.h"
#include "kit/images.h"
#include "kit_test_support.h"
#include "support/hostile_bodies.h"
#include "test_window.h"

namespace bz::kit {
namespace {

ByteBuffer Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return ByteBuffer(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

ByteBuffer BlackPng(uint32_t width, uint32_t height) {
  return ByteBuffer(std::string_view(test::BlackPng(width, height)));
}

// Lifts the toolkit's own allocation limit (as QT_IMAGEIO_MAXALLOC=0 would)
// while it lives, so that only the kit's bound stands.
class NoToolkitAllocationLimit {
 public:
  NoToolkitAllocationLimit() : previous_(QImageReader::allocationLimit()) { QImageReader::setAllocationLimit(0); }
  ~NoToolkitAllocationLimit() { QImageReader::setAllocationLimit(previous_); }
  NoToolkitAllocationLimit(const NoToolkitAllocationLimit&) = delete;
  NoToolkitAllocationLimit& operator=(const NoToolkitAllocationLimit&) = delete;

 private:
  int previous_;
};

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

// Thumbnails are decoded on the threads that fetch them; the kit image is
// made on the UI thread afterwards.
TEST_F(Images, PicturesDecodedOnOtherThreadsBecomeImagesOnTheUiThread) {
  QImage large(4000, 3000, QImage::Format_RGB32);
  large.fill(Qt::darkGreen);
  const std::vector<ByteBuffer> encoded = {Encoded(large, "JPG"), Encoded(large, "PNG"),
                                           ByteBuffer(std::string_view("no picture"))};
  std::vector<DecodedImage> decoded(encoded.size());
  std::vector<std::thread> workers;
  for (size_t i = 0; i < encoded.size(); ++i)
    workers.emplace_back([&, i] { decoded[i] = DecodeImageEx(encoded[i].bytes(), 300, 200); });
  for (std::thread& worker : workers) worker.join();

  for (size_t i = 0; i < 2; ++i) {
    ASSERT_FALSE(decoded[i].empty()) << i;
    const ImageHandle image = LoadImageEx(decoded[i]);
    EXPECT_EQ(Shown(image).size(), QSize(300, 200)) << i;
    EXPECT_NEAR(QColor(Shown(image).pixel(150, 100)).green(), QColor(Qt::darkGreen).green(), 4) << i;
    EXPECT_TRUE(DestroyImageEx(image));
  }
  EXPECT_TRUE(decoded[2].empty());
  EXPECT_TRUE(DecodedImage().empty());
  const ImageHandle none = LoadImageEx(DecodedImage());
  ASSERT_NE(none, ImageHandle::None);
  EXPECT_TRUE(Shown(none).isNull());
  EXPECT_TRUE(DestroyImageEx(none));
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

struct DeclaredSize {
  uint32_t width;
  uint32_t height;
  bool decoded;
};

void PrintTo(const DeclaredSize& size, std::ostream* out) { *out << size.width << "x" << size.height; }

class ImagesOfDeclaredSize : public Images, public ::testing::WithParamInterface<DeclaredSize> {};

// A thumbnail's bytes come from the network: a few kilobytes that declare
// 20,000 x 20,000 pixels are refused from the header alone, as thumbnails
// and as element pictures alike.
TEST_P(ImagesOfDeclaredSize, PicturesLargerThanTheBoundAreRefusedFromTheirHeader) {
  const DeclaredSize& declared = GetParam();
  const ByteBuffer png = BlackPng(declared.width, declared.height);
  ASSERT_LT(png.size(), 100'000u);
  const NoToolkitAllocationLimit unlimited;

  const ImageHandle image = LoadImageEx(png.bytes(), 300, 200);
  ASSERT_NE(image, ImageHandle::None);
  EXPECT_EQ(Shown(image).size(), declared.decoded ? QSize(300, 200) : QSize(0, 0));
  EXPECT_TRUE(DestroyImageEx(image));

  testing::TestWindow window(testing::WindowLayoutWith(R"(
[list]
kind = IconList
parent = body
geometry = 10, 10, 308, 512
)"));
  const Handle list = window.HandleOf("list");
  ASSERT_TRUE(ControlInsertElem(list, 1));
  const int32_t item = InsertItem_IcoListboxEx(list, -1);
  ASSERT_TRUE(ControlSetElemData_Imsge(list, item, 0, true, png.bytes(), 0));
  EXPECT_EQ(ControlGetElemState(list, item, 0)->hasPicture, declared.decoded);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImagesOfDeclaredSize,
                         ::testing::Values(DeclaredSize{600, 400, true}, DeclaredSize{8193, 8192, false},
                                           DeclaredSize{20000, 20000, false}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace bz::kit
