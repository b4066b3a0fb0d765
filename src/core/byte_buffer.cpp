#include "core/byte_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace bz {
namespace {

// Blocks from this capacity on are mappings of their own.
constexpr size_t kMappedFrom = size_t{2} << 20;
// The huge page size, and the room mapped ahead: a block filled from front
// to back then always writes into huge pages that lie wholly inside its
// mapping.
constexpr size_t kHugePage = size_t{2} << 20;

size_t MappedSize(size_t capacity) {
  return (capacity + kHugePage - 1) / kHugePage * kHugePage + kHugePage;
}

// ThreadSanitizer does not see mremap: pages that one thread's buffer left
// and another thread's buffer then moved into look to it like one memory
// written by both. The kernel orders the two moves; this tells it so.
void* Remap(void* block, size_t oldSize, size_t newSize) {
#if defined(__SANITIZE_THREAD__)
  static char moves;
  __tsan_release(&moves);
  void* const moved = mremap(block, oldSize, newSize, MREMAP_MAYMOVE);
  __tsan_acquire(&moves);
  return moved;
#else
  return mremap(block, oldSize, newSize, MREMAP_MAYMOVE);
#endif
}

}  // namespace

void ByteBuffer::Release::operator()(uint8_t* block) const noexcept {
  if (mappedSize != 0) {
    munmap(block, mappedSize);
  } else {
    std::free(block);
  }
}

void ByteBuffer::Grow(size_t capacity) {
  size_t& mappedSize = block_.get_deleter().mappedSize;
  if (block_ == nullptr) mappedSize = 0;  // a moved-from buffer keeps a stale size

  if (capacity < kMappedFrom && mappedSize == 0) {
    void* grown = std::realloc(block_.get(), capacity);
    if (grown == nullptr) throw std::bad_alloc();
    (void)block_.release();
    block_.reset(static_cast<uint8_t*>(grown));
  } else if (mappedSize == 0) {
    const size_t size = MappedSize(capacity);
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    madvise(mapped, size, MADV_HUGEPAGE);  // only a wish: without it the block still works
    if (size_ > 0) std::memcpy(mapped, block_.get(), size_);
    block_.reset(static_cast<uint8_t*>(mapped));  // frees the malloc block
    block_.get_deleter().mappedSize = size;
  } else if (MappedSize(capacity) > mappedSize) {
    const size_t size = MappedSize(capacity);
    void* moved = Remap(block_.get(), mappedSize, size);
    if (moved == MAP_FAILED) throw std::bad_alloc();
    (void)block_.release();
    block_.reset(static_cast<uint8_t*>(moved));
    block_.get_deleter().mappedSize = size;
  }
  capacity_ = capacity;
}

}  // namespace bz
