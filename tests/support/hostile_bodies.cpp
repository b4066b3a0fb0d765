/*
 * Builds small bodies that decode to very large ones, using zlib directly. The PNG is compressed
 * one row at a time and then wrapped in checksummed chunks; the gzip stream is made once, as a
 * first piece and a piece to repeat after it.
 */
#include "support/hostile_bodies.h"

#include <zlib.h>

#include <vector>

namespace bz::test {
namespace {

// PNG stores its integers high byte first: 500 becomes 00 00 01 F4.
void AppendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// The length counts the data alone, while the checksum covers type and data together.
void AppendChunk(std::string& png, const char* type, const std::string& data) {
  AppendBigEndian(png, static_cast<uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  png += typed;
  AppendBigEndian(png, static_cast<uint32_t>(
                           crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string BlackPng(uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  AppendBigEndian(header, width);
  AppendBigEndian(header, height);
  header += std::string{'\x01', '\x00', '\x00', '\x00', '\x00'};  // 1 bit grey, no interlace
  AppendChunk(png, "IHDR", header);

  // Bits are rounded up to whole bytes: a width of 9 needs 2, and the filter byte makes 3.
  std::vector<Bytef> row(1 + (width + 7) / 8, 0);  // filter byte "none", then black
  std::string compressed;
  std::vector<Bytef> out(1 << 16);
  z_stream stream{};
  deflateInit(&stream, Z_BEST_COMPRESSION);
  // The extra round after the last row passes no input and only finishes the stream.
  for (uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    stream.next_in = row.data();
    stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
    // A full output buffer may mean that more is waiting, so deflate is called until it leaves
    // room.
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
  return png;
}

const EndlessGzip& EndlessGzipOfZeros() {
  static const EndlessGzip gzip = [] {
    const std::string zeros(size_t{1} << 20, '\0');
    z_stream stream{};
    // Adding 16 to the window bits selects a gzip wrapper instead of a zlib one.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const auto compress = [&] {
      std::string out(deflateBound(&stream, zeros.size()) + 64, '\0');
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
      stream.avail_in = static_cast<uInt>(zeros.size());
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, Z_FULL_FLUSH);
      out.resize(out.size() - stream.avail_out);
      return out;
    };
    EndlessGzip result;
    // Only the first piece carries the gzip header, so the order of these two calls matters. The
    // stream is never finished, so neither piece holds a trailer.
    result.start = compress();
    result.repeated = compress();
    deflateEnd(&stream);
    return result;
  }();
  return gzip;
}

}  // namespace bz::test
