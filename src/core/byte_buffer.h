#pragma once
// A growable block of bytes. It can be a null object: "no bytes at all", which
// some interfaces tell apart from "zero bytes" (a request without a body versus
// one with an empty body).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace bz {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  explicit ByteBuffer(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
  explicit ByteBuffer(std::string_view bytes)
      : bytes_(reinterpret_cast<const uint8_t*>(bytes.data()),
               reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size()) {}

  static ByteBuffer Null() {
    ByteBuffer b;
    b.isNull_ = true;
    return b;
  }

  bool IsNull() const { return isNull_; }
  // Appending or assigning bytes makes the buffer a value again.
  void SetNull(bool isNull) { isNull_ = isNull; }

  bool empty() const { return bytes_.empty(); }
  size_t size() const { return bytes_.size(); }
  size_t capacity() const { return bytes_.capacity(); }
  const uint8_t* data() const { return bytes_.data(); }
  uint8_t* data() { return bytes_.data(); }
  std::span<const uint8_t> bytes() const { return bytes_; }
  std::string_view AsStringView() const {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }

  void Append(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    isNull_ = false;
  }
  void Append(const void* data, size_t size) {
    Append({static_cast<const uint8_t*>(data), size});
  }
  void Reserve(size_t capacity) { bytes_.reserve(capacity); }
  void Resize(size_t size) {
    bytes_.resize(size);
    isNull_ = false;
  }
  void Clear() { bytes_.clear(); }

  friend bool operator==(const ByteBuffer&, const ByteBuffer&) = default;

 private:
  std::vector<uint8_t> bytes_;
  bool isNull_ = false;
};

}  // namespace bz
