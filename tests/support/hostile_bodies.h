#pragma once
// Bodies that weigh little and decode to far more, for the tests of what the
// HTTP clients and the kit refuse.

#include <cstdint>
#include <string>

namespace bz::test {

// A complete PNG of width x height black pixels of one bit each, written
// row by row: its bytes stay small however large it declares itself (the
// toolkit's writer would first hold the whole picture).
std::string BlackPng(uint32_t width, uint32_t height);

// The gzip stream of endless zeros. After a full flush the compressor starts
// afresh, so every further MiB of zeros compresses to the same bytes: a
// server sends `start` once and then `repeated` (about 1 KiB per MiB
// decoded) again and again, holding next to nothing.
struct EndlessGzip {
  std::string start;
  std::string repeated;
};
const EndlessGzip& EndlessGzipOfZeros();

}  // namespace bz::test
