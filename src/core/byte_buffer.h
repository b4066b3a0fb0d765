#pragma once
// A growable block of bytes. It can be a null object: "no bytes at all", which
// some interfaces tell apart from "zero bytes" (a request without a body versus
// one with an empty body).
//
// The block is held with malloc/realloc rather than in a std::vector: a large
// block grows in place (the allocator remaps its pages), so growing a buffer of
// many megabytes step by step neither copies it each time nor holds the old and
// the new block at once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <utility>

namespace bz {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  explicit ByteBuffer(std::span<const uint8_t> bytes) { Append(bytes); }
  explicit ByteBuffer(std::string_view bytes) { Append(bytes.data(), bytes.size()); }

  ByteBuffer(const ByteBuffer& other) {
    Append(other.bytes());
    isNull_ = other.isNull_;
  }
  ByteBuffer(ByteBuffer&& other) noexcept
      : block_(std::move(other.block_)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)),
        isNull_(other.isNull_) {}
  ByteBuffer& operator=(const ByteBuffer& other) {
    if (this != &other) *this = ByteBuffer(other);
    return *this;
  }
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    block_ = std::move(other.block_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    isNull_ = other.isNull_;
    return *this;
  }

  static ByteBuffer Null() {
    ByteBuffer b;
    b.isNull_ = true;
    return b;
  }

  bool IsNull() const { return isNull_; }
  // Appending or assigning bytes makes the buffer a value again.
  void SetNull(bool isNull) { isNull_ = isNull; }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  const uint8_t* data() const { return block_.get(); }
  uint8_t* data() { return block_.get(); }
  std::span<const uint8_t> bytes() const { return {block_.get(), size_}; }
  std::string_view AsStringView() const {
    return {reinterpret_cast<const char*>(block_.get()), size_};
  }

  void Append(std::span<const uint8_t> bytes) {
    isNull_ = false;
    if (bytes.empty()) return;
    if (bytes.size() > capacity_ - size_) {
      // The bytes may lie inside this very buffer, which growing moves.
      const uint8_t* const begin = block_.get();
      const bool inside = begin != nullptr && bytes.data() >= begin && bytes.data() < begin + size_;
      const size_t offset = inside ? static_cast<size_t>(bytes.data() - begin) : 0;
      Grow(std::max(size_ + bytes.size(), 2 * capacity_));
      if (inside) bytes = {block_.get() + offset, bytes.size()};
    }
    std::memmove(block_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void Append(const void* data, size_t size) {
    Append({static_cast<const uint8_t*>(data), size});
  }
  // Makes the capacity exactly `capacity` when it is smaller.
  void Reserve(size_t capacity) {
    if (capacity > capacity_) Grow(capacity);
  }
  // New bytes are zero.
  void Resize(size_t size) {
    if (size > capacity_) Grow(std::max(size, 2 * capacity_));
    if (size > size_) std::memset(block_.get() + size_, 0, size - size_);
    size_ = size;
    isNull_ = false;
  }
  void Clear() { size_ = 0; }

  friend bool operator==(const ByteBuffer& a, const ByteBuffer& b) {
    return a.isNull_ == b.isNull_ && a.size_ == b.size_ &&
           (a.size_ == 0 || std::memcmp(a.block_.get(), b.block_.get(), a.size_) == 0);
  }

 private:
  struct FreeBlock {
    void operator()(uint8_t* block) const noexcept { std::free(block); }
  };

  void Grow(size_t capacity) {
    void* grown = std::realloc(block_.get(), capacity);
    if (grown == nullptr) throw std::bad_alloc();
    (void)block_.release();
    block_.reset(static_cast<uint8_t*>(grown));
    capacity_ = capacity;
  }

  std::unique_ptr<uint8_t, FreeBlock> block_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool isNull_ = false;
};

}  // namespace bz
