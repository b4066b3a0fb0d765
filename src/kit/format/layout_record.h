#pragma once
// The kit's binary layout format: one tree of records. A record holds
// numbered properties (numbers, flags, texts, byte blocks) and child records.
// The same form nests inside byte properties (skins, page titles).
//
//   record:      int32 999999999, int32 12, property count, child count,
//                the properties, then one child entry per child
//   property:    int32 type, 12 zero bytes, the value:
//                3 int32 | 7 one byte | 10 uint32 byte length (terminating
//                zero included) + UTF-16 | 11 uint32 length + bytes
//   child entry: int32 12, the child's property count, its child count, 0,
//                the child record's byte length, then the child record
// All numbers are little-endian.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "core/byte_buffer.h"
#include "core/text.h"

namespace bz::kit {

enum class PropertyType : int32_t { Number = 3, Flag = 7, Text = 10, Bytes = 11 };

using LayoutValue = std::variant<int32_t, bool, Text, ByteBuffer>;

struct LayoutRecord {
  std::vector<LayoutValue> properties;
  std::vector<LayoutRecord> children;

  // The property at `index` when it exists with that type, else `fallback`.
  int32_t Number(size_t index, int32_t fallback = 0) const;
  bool Flag(size_t index, bool fallback = false) const;
  Text TextAt(size_t index) const;
  ByteBuffer BytesAt(size_t index) const;

  friend bool operator==(const LayoutRecord&, const LayoutRecord&) = default;
};

ByteBuffer WriteLayoutRecord(const LayoutRecord& record);

// Nothing for bytes that are not exactly one well-formed record: every count
// and length is checked against the bytes that are left, and nesting is
// limited, so a damaged layout cannot make the reader overrun or recurse
// without bound.
std::optional<LayoutRecord> ReadLayoutRecord(std::span<const uint8_t> bytes);

// A record that only lists byte blocks (a button skin: normal, hover and
// pressed picture) or texts (the tab control's page titles).
ByteBuffer WriteBytesList(std::span<const ByteBuffer> items);
std::vector<ByteBuffer> ReadBytesList(std::span<const uint8_t> bytes);
ByteBuffer WriteTextList(std::span<const Text> items);
std::vector<Text> ReadTextList(std::span<const uint8_t> bytes);

}  // namespace bz::kit
