#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "kit/detail/kernel_state.h"
#include "kit/icon_list.h"
#include "kit/images.h"
#include "kit_test_support.h"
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

void AppendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void AppendChunk(std::string& png, const char* type, const std::string& data) {
  AppendBigEndian(png, static_cast<uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  png += typed;
  AppendBigEndian(png, static_cast<uint32_t>(
                           crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// A complete PNG of width x height black pixels of one bit each, written
// row by row: its bytes stay small however large it declares itself (the
// toolkit's writer would first hold the whole picture).
ByteBuffer BlackPng(uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  AppendBigEndian(header, width);
  AppendBigEndian(header, height);
  header += std::string{'\x01', '\x00', '\x00', '\x00', '\x00'};  // 1 bit grey, no interlace
  AppendChunk(png, "IHDR", header);

  std::vector<Bytef> row(1 + (width + 7) / 8, 0);  // filter byte "none", then black
  std::string compressed;
  std::vector<Bytef> out(1 << 16);
  z_stream stream{};
  EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
  for (uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    stream.next_in = row.data();
    stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  AppendChunk(png, "IDAT", compressed);
  AppendChunk(png, "IEND", "");
  return ByteBuffer(std::string_view(png));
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
