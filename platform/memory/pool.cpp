// Two pools stand under the zones. The normal build uses mimalloc, which is
// fast and keeps per-thread heaps. The sanitizer build uses the C
// library's allocator, so that AddressSanitizer sees every block and
// checks every access to it.
#include "platform/memory/pool.h"

#include <cstdlib>

#if defined(ZR_POOL_USES_LIBC)
#include <malloc.h>

// From the sanitizer runtime, which owns every block in this build.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#else
#include <mimalloc.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/memory/pool_kept_blocks.h"
#endif

namespace platform {

#if defined(ZR_POOL_USES_LIBC)

// The C library's allocator has no settings the zones need.
void PoolStart() {}
void PoolStop() {}

// malloc's blocks are aligned for any type, which on i386 means at least 8
// bytes, and realloc keeps that.
void *PoolAlloc(size_t size) { return size > kPoolMaxBlock ? nullptr : malloc(size); }

void *PoolAllocAligned(size_t size, size_t alignment) {
  void *block = nullptr;
  if (size > kPoolMaxBlock || posix_memalign(&block, alignment, size) != 0) return nullptr;
  return block;
}

void *PoolAllocPlain(size_t size) { return size > kPoolMaxBlock ? nullptr : malloc(size); }

// The sanitizer's answer is the size asked for, so every byte it allows is
// one it checks.
size_t PoolUsableSize(const void *block) { return malloc_usable_size(const_cast<void *>(block)); }

void *PoolResize(void *block, size_t size) {
  return size > kPoolMaxBlock ? nullptr : realloc(block, size);
}

void PoolFree(void *block) { free(block); }

void PoolFreeSized(void *block, size_t) { free(block); }

bool PoolChecksBounds() { return true; }

// The C library offers no walk of its blocks. Under the sanitizer every
// access to a block is checked as it happens, which is stricter than any
// walk; the pool itself has nothing more to report.
bool PoolCheck() { return true; }

// Every byte the sanitizer's allocator has live.
size_t PoolTotalSize() { return __sanitizer_get_current_allocated_bytes(); }

#else

// Pages of blocks that were all freed stay committed for a second before
// they go back to the system (mimalloc's own delay is 25 ms). Values are
// often freed and made again in bursts, a large array of strings read
// again into an empty value for one; with the short delay such a burst
// gives its pages back midway and then faults every one of them in again,
// which costs more than making the blocks.
constexpr long kFreedPageDelayMs = kKeptBlockDelayMs;

// Blocks above this size have a segment of mimalloc's to themselves, which
// goes back to the system the moment the block is freed: the array of a
// large value, read again into an empty value, would fault in every page
// afresh each time. The pool keeps such blocks for the same delay as the
// freed pages of smaller ones (see pool_kept_blocks.h). Half of mimalloc's
// 4 MiB segment on i386.
constexpr size_t kOwnSegmentBlock = size_t(2) << 20;

// Address space the pool reserves once per process, uncommitted, for
// mimalloc to carve its segments from. Without it each thread's first
// segment is an aligned mapping made of its own: a map of twice the size
// and unmaps of the pieces around it, each unmap a change to the address
// space that every running thread's processor has to hear of. Pages of
// the reservation count only once they are committed. 32 MiB hold the
// first segment of each thread of a typical run (4 MiB each on i386);
// segments beyond it come from the system as before.
constexpr size_t kReservedArena = size_t(32) << 20;

namespace {
std::mutex gKeptLock;
KeptBlocks gKept;
// Set while gKept holds a block: lets the allocator's periodic call return
// at once when there is nothing to let go.
std::atomic<bool> gKeeping{false};

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void FreeReleased(void *const *released, int n) {
  for (int i = 0; i < n; ++i) mi_free(released[i]);
}

// Lets go of the kept blocks past their delay, or of all of them. A
// caller that must not wait (the allocator's periodic call) leaves the
// work to the next call when it finds the lock taken.
void ReleaseKept(bool everything, bool wait) {
  void *released[kKeptBlockCount];
  int n = 0;
  {
    std::unique_lock<std::mutex> hold(gKeptLock, std::defer_lock);
    if (wait) {
      hold.lock();
    } else if (!hold.try_lock()) {
      return;
    }
    n = gKept.Expire(NowMs(), everything, released);
    gKeeping.store(!gKept.Empty(), std::memory_order_relaxed);
  }
  FreeReleased(released, n);
}

// mimalloc calls this now and then as it allocates (force set when it is
// asked to collect everything): kept blocks whose delay is over go back,
// as its own freed pages do.
void ReleaseExpired(bool force, unsigned long long, void *) {
  if (gKeeping.load(std::memory_order_relaxed)) ReleaseKept(force, false);
}

void *TakeKept(size_t size) {
  if (!gKeeping.load(std::memory_order_relaxed)) return nullptr;
  std::lock_guard<std::mutex> hold(gKeptLock);
  void *block = gKept.Take(size);
  gKeeping.store(!gKept.Empty(), std::memory_order_relaxed);
  return block;
}

void *Allocate(size_t size) {
  if (size > kOwnSegmentBlock)
    if (void *block = TakeKept(size)) return block;
  return mi_malloc(size);
}

// A library loaded again into the same process finds the arena of its
// first load still there (mimalloc outlives the library): it reserves no
// second one. A reservation the system refuses leaves mimalloc mapping
// its segments itself, as it does once the arena is full.
void ReserveArenaOnce() {
  constexpr mi_arena_id_t kFirstArena = 1;  // mimalloc numbers its arenas from 1
  size_t size = 0;
  if (mi_arena_area(kFirstArena, &size) != nullptr) return;
  (void)mi_reserve_os_memory(kReservedArena, false, false);
}
}  // namespace

void PoolStart() {
  ReserveArenaOnce();
  mi_option_set(mi_option_decommit_delay, kFreedPageDelayMs);
  mi_register_deferred_free(ReleaseExpired, nullptr);
}

// The allocator would otherwise call ReleaseExpired after the library that
// holds it is unloaded.
void PoolStop() {
  mi_register_deferred_free(nullptr, nullptr);
  ReleaseKept(true, true);
}

// Every block the zones ask for is at least 8 bytes long, and mimalloc,
// being a replacement for malloc, aligns such blocks for any 8-byte type
// (on i386 that is 8 bytes), also after a realloc. Its aligned variants
// would only add a slower path.
void *PoolAlloc(size_t size) { return size > kPoolMaxBlock ? nullptr : Allocate(size < 8 ? 8 : size); }

void *PoolAllocAligned(size_t size, size_t alignment) {
  return size > kPoolMaxBlock ? nullptr : mi_malloc_aligned(size, alignment);
}

void *PoolAllocPlain(size_t size) { return size > kPoolMaxBlock ? nullptr : Allocate(size); }

// mimalloc hands out blocks by size class; every byte of the class is the
// caller's to use.
size_t PoolUsableSize(const void *block) { return mi_usable_size(block); }

void *PoolResize(void *block, size_t size) {
  return size > kPoolMaxBlock ? nullptr : mi_realloc(block, size < 8 ? 8 : size);
}

void PoolFree(void *block) { mi_free(block); }

void PoolFreeSized(void *block, size_t size) {
  // Blocks asked for at least half of the largest one that shares a
  // segment may have been rounded up past it.
  const size_t bytes = size > kOwnSegmentBlock / 2 ? mi_usable_size(block) : 0;
  if (bytes <= kOwnSegmentBlock) {
    mi_free(block);
    return;
  }
  void *released[kKeptBlockCount];
  int n = 0;
  {
    std::lock_guard<std::mutex> hold(gKeptLock);
    n = gKept.Keep(block, bytes, NowMs(), released);
    gKeeping.store(true, std::memory_order_relaxed);
  }
  FreeReleased(released, n);
}

bool PoolChecksBounds() { return false; }

namespace {
// Called once per page area and once per live block; visiting a page's
// blocks makes mimalloc follow its free lists to tell live blocks from
// free ones. Every live block must lie inside its area.
bool VisitBlock(const mi_heap_t *, const mi_heap_area_t *area, void *block, size_t blockSize,
                void *) {
  if (block == nullptr) return true;
  const char *start = static_cast<const char *>(area->blocks);
  const char *p = static_cast<const char *>(block);
  return p >= start && p + blockSize <= start + area->reserved;
}
}  // namespace

// Walks the calling thread's heap: the heap that the zones' blocks of this
// thread come from. Other threads' heaps are theirs to walk.
bool PoolCheck() { return mi_heap_visit_blocks(mi_heap_get_default(), true, VisitBlock, nullptr); }

size_t PoolTotalSize() {
  size_t currentCommit = 0;
  mi_process_info(nullptr, nullptr, nullptr, nullptr, nullptr, &currentCommit, nullptr, nullptr);
  return currentCommit;
}

#endif

}  // namespace platform
