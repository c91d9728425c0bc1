// The pool under both memory zones: 8-aligned blocks that may move when
// resized, blocks on a larger alignment, a plain allocation for small
// records, a consistency walk and the pool's total size. Safe for
// concurrent use: the zones call it outside their own lock.
#pragma once

#include <cstddef>
#include <new>
#include <string>

namespace platform {

// Largest block the pool hands out. The engine's sizes are signed 32-bit
// numbers, and no allocator under us goes beyond PTRDIFF_MAX either; the
// pool refuses larger requests itself so that every build answers alike.
constexpr size_t kPoolMaxBlock = 0x7FFFFFFF;

// Settings of the pool, once, before the first block is asked for.
void PoolStart();
// Takes back what PoolStart gave the allocator, a call into this library,
// and frees the large blocks kept for reuse: the library is about to be
// unloaded, and the allocator outlives it.
void PoolStop();
// An 8-aligned block of at least size bytes; NULL when refused.
[[nodiscard]] void *PoolAlloc(size_t size);
// A block of at least size bytes starting at a multiple of alignment, a
// power of two; NULL when refused.
[[nodiscard]] void *PoolAllocAligned(size_t size, size_t alignment);
// A block for a small record, with the C library's usual alignment.
[[nodiscard]] void *PoolAllocPlain(size_t size);
// The bytes a block of PoolAlloc or PoolResize may hold: at least the size
// it was asked for, more where the pool gave a larger block.
size_t PoolUsableSize(const void *block);
// Resizes a block of PoolAlloc, keeping its contents up to the smaller
// size and its 8-alignment; it may move. NULL when refused, and then the
// block is left as it was.
[[nodiscard]] void *PoolResize(void *block, size_t size);
// Frees a block of PoolAlloc, PoolAllocAligned or PoolAllocPlain; NULL is
// ignored.
void PoolFree(void *block);
// Frees a block of PoolAlloc or PoolResize that was asked for at least
// size bytes. A large one may be kept for a while and given to a later
// PoolAlloc of about its size (see pool_kept_blocks.h); the size spares
// smaller blocks the look-up that tells them apart.
void PoolFreeSized(void *block, size_t size);
// True where the pool checks every access against the bounds of the block
// it was given (the sanitizer build): blocks cut out of a larger one there
// would hide those bounds.
bool PoolChecksBounds();
// Walks the pool's blocks; false when the walk finds damage.
[[nodiscard]] bool PoolCheck();
// Bytes the pool holds from the system.
size_t PoolTotalSize();

// The pool as the allocator of a container whose storage may be large and
// is soon made again (the bytes of one transfer, then of the next): the
// pool keeps the pages of a large block freed a moment ago.
template <typename T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <typename U>
  PoolAllocator(const PoolAllocator<U> &) {}
  T *allocate(size_t n) {
    void *block = n <= kPoolMaxBlock / sizeof(T) ? PoolAlloc(n * sizeof(T)) : nullptr;
    if (!block) throw std::bad_alloc();
    return static_cast<T *>(block);
  }
  void deallocate(T *block, size_t n) { PoolFreeSized(block, n * sizeof(T)); }
  template <typename U>
  bool operator==(const PoolAllocator<U> &) const {
    return true;
  }
};
using PoolBytes = std::basic_string<char, std::char_traits<char>, PoolAllocator<char>>;

}  // namespace platform
