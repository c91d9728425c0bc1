// Internals of the two memory zones, shared by the files that implement
// the memory interface. Nothing here is exported.
//
// A zone hands out handles: a handle is the address of a master pointer,
// and the master pointer holds the address of the handle's data. Master
// pointers come in blocks of 10001 words: word 0 links to the next block
// (the newest block heads the chain), words 1 to 10000 are master pointers.
// A free master pointer has bit 0 set and holds the address of the next
// free one (1 alone ends the free chain); a live one holds the data address
// (never 0, bit 0 clear). Blocks are only ever added at the head of the
// chain and are not freed before MemFinish.
//
// Each block lies in a 64 KiB unit of the address space of its own (the
// pool block asked for it starts on a 64 KiB boundary), a whole number of
// cache lines into it: the unit's number modulo kMPBlockColours says how
// many. So the only block an address can lie in starts at that place of
// the address's unit, found from the address alone. Were every block to
// start at its unit's start, the master pointers at the same place of
// different blocks would all fall in the same few sets of the processor's
// caches, and checks of handles spread over many blocks would push one
// another out of them. A bit map in the zone
// record, one bit for each 64 KiB unit of the address space, says which
// units hold the zone's blocks. Validation thus takes the same few steps
// however many blocks there are, reads nothing at an address the map has
// not vouched for, and takes no lock: a bit is set once its block is
// written and is never cleared before MemFinish.
//
// Each handle's data sits in a pool block after a header of 16 bytes (AZ:
// size, flags, back link to the master pointer, unused) or 8 bytes (DS:
// size, flags). When size + header leaves 4 bytes over a multiple of 8,
// the data starts 4 bytes after the header so that it ends exactly at the
// block's end; either way the header is found from a data address D as
// (D - header size) rounded down to 8, since pool blocks are 8-aligned.
// A block may hold more bytes than its handle's data: the pool rounds
// blocks up to its size classes, and a handle that outgrows its block
// moves to one half as large again at least. The size in the header is
// the handle's size all the same.
//
// The data of a large DS handle (a block of kPlacedFrom bytes or more) is
// placed in its page. The system copies a file's bytes between its cache
// and memory about ten times slower, on some processors, when the
// destination lies 1 to 31 bytes past the source's place within a 4 KiB
// page, a read into memory just past the file position's place in a page
// or a write from memory just before it, and somewhat slower (up to a
// quarter) as long as the two lie less than a few hundred bytes apart.
// Files are mostly read and written at positions that are multiples of a
// power of two (the file's start, a whole number of blocks), to and from
// a handle's data or a few bytes into it (past a string's count or an
// array's dimensions). So the header of such a block starts
// kPlacedHeaderAt bytes into a page, its data 64 bytes past the page's
// middle (68 when the placement rule adds its 4 bytes), and every place
// from the data's start to 28 bytes into it lies about half a page from
// the page's start on either side and 64 bytes and more from any multiple
// of 256.
//
// The pool block is asked for a page more than the handle's block, which
// then starts where the pool block reaches that place; the DS flags word
// holds the handle block's distance from the pool block's start (0 for
// any other block), which the free and the resizes need. A growing resize
// that moves the block places it afresh; a shrinking one keeps the
// distance wherever the pool puts the block, which may then lose its
// place in the page and leave at most a page's bytes unused before it. AZ
// blocks, whose flags word is the caller's, are never placed, nor are
// blocks where the pool checks each block's bounds (the sanitizer build),
// which must end where the handle's data ends.
//
// DS handles made together (ZoneNewHandles) may have their blocks carved
// out of one pool block, a slab, rather than each asked of the pool: a
// slab starts with the count of its blocks still live (8 bytes, so the
// blocks stay 8-aligned), and a carved block's flags word holds
// kFlagCarved and the block's distance from the slab's start. Disposing a
// carved block counts its slab down and frees the slab with its last
// block; growing one moves it to a pool block of its own, shrinking one
// leaves it in place. Slabs stay small (kSlabBytes), so a long-lived handle
// keeps at most that much alive, and are never made where the pool checks
// each block's bounds (the sanitizer build).
#pragma once

#include <atomic>
#include <cstdint>

#include "zr/memory.h"
#include "zr/thread.h"

namespace memzone {

static_assert(sizeof(void *) == 4, "handle headers hold 32-bit addresses");

constexpr int32 kMPPerBlock = 10000;
constexpr size_t kMPBlockBytes = (kMPPerBlock + 1) * sizeof(UPtr);  // 40004
constexpr int kMPBlockShift = 16;
constexpr uintptr_t kMPBlockAlignment = uintptr_t(1) << kMPBlockShift;
// Places of a block in its unit: this many, a cache line apart.
constexpr uintptr_t kMPBlockColours = 256;
constexpr uintptr_t kMPBlockColourStep = 64;
// Bytes asked of the pool for a block, enough for it at any of its places.
constexpr size_t kMPUnitBytes = kMPBlockBytes + (kMPBlockColours - 1) * kMPBlockColourStep;
static_assert(kMPUnitBytes <= kMPBlockAlignment, "a block lies within one alignment unit");
// Words of the block map: one bit for each place a block can start.
constexpr size_t kBlockMapWords = (size_t(UINTPTR_MAX) >> kMPBlockShift) / 32 + 1;
constexpr uintptr_t kFreeBit = 1;
constexpr int32 kAZHeaderSize = 16;
constexpr int32 kDSHeaderSize = 8;

// Header words of a handle block.
enum : int32 { kHdrSize = 0, kHdrFlags = 1, kHdrBackLink = 2 };
// Flag bit set by AZHLock.
constexpr int32 kFlagLocked = 1;
// DS flags word: set for a carved block, and below it the block's
// distance from the start of the pool block it lies in (its slab, or its
// own pool block when placed).
constexpr uInt32 kFlagCarved = 0x80000000u;
constexpr uInt32 kBlockOffsetMask = 0x7FFFFFF8u;
constexpr size_t kSlabHeaderBytes = 8;
constexpr size_t kSlabBytes = 4096;
// Placement of large DS blocks: from this many bytes, with the header at
// this place in a page.
constexpr size_t kPlacePage = 4096;
constexpr size_t kPlacedFrom = 64 * 1024;
constexpr size_t kPlacedHeaderAt = kPlacePage / 2 + 64 - kDSHeaderSize;

struct Zone {
  UPtr *firstBlock;       // newest master-pointer block
  UPtr *freeHead;         // first free master pointer, NULL when none
  AZPurgeHook purgeHook;  // stored for the application shell; never called
  int32 blockCount;
  int32 freeCount;
  int32 headerSize;
  // Set while an allocation fault is armed (see memory_fault.h); beside
  // the header size, which every allocation reads first.
  std::atomic<bool> faultArmed;
  // Statistics, updated outside the zone lock.
  std::atomic<int32> handlesCreated;
  std::atomic<int32> pointersCreated;
  std::atomic<int32> resizes;
  std::atomic<int32> moves;
  // Bit n set: a master-pointer block of the zone starts at n << kMPBlockShift.
  std::atomic<uInt32> blockMap[kBlockMapWords];
};

// The zones, NULL while they are down.
extern Zone *gAZ;
extern Zone *gDS;
// The lock shared by both zones: guards the free chains, the addition of
// master-pointer blocks and the zone checks. NULL until MemInit has made
// it, and ThMutexAcquire(NULL) does nothing.
extern ThMutex *gZoneLock;
// The memoryChecking switch: verify the free chain on every handle
// allocation, check the AZ heap on every AZ allocation.
extern std::atomic<bool> gMemChecking;

// Statistics only: a plain increment without a bus lock, which is what
// keeps them off the allocation's cost. Two threads counting at the same
// moment may lose one count.
inline void CountUp(std::atomic<int32> &counter, int32 n = 1) {
  counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

// The checks of handles below are inlined wherever they are called, also
// into the loops over strings built for SSE2, into which the compiler
// inlines only functions marked so.

// x rotated right by 1 to 31 bits, as std::rotr, which is not so marked.
[[gnu::always_inline]] inline uInt32 RotateRight(uInt32 x, int bits) { return (x >> bits) | (x << (32 - bits)); }

// The start of the 64 KiB unit that holds the address.
[[gnu::always_inline]] inline uintptr_t BlockUnit(const void *address) {
  return uintptr_t(address) & ~(kMPBlockAlignment - 1);
}

// The one place a master-pointer block holding h can start: its unit's
// start moved on by the unit's number of cache lines (see above).
[[gnu::always_inline]] inline const UPtr *BlockBase(const void *h) {
  const uintptr_t unit = BlockUnit(h);
  return reinterpret_cast<const UPtr *>(unit + ((unit >> kMPBlockShift) % kMPBlockColours) * kMPBlockColourStep);
}

// True when h addresses one of the master pointers of the block.
[[gnu::always_inline]] inline bool BlockHolds(const UPtr *block, const void *h) {
  uintptr_t offset = uintptr_t(h) - uintptr_t(block);  // wraps for h below the block
  // Past the link word and word-aligned, in one comparison: rotated by
  // two bits, a misaligned offset becomes too large.
  return RotateRight(uInt32(offset - sizeof(UPtr)), 2) < uInt32(kMPPerBlock);
}

// True when a master-pointer block of the zone starts at base, the place
// BlockBase gives.
[[gnu::always_inline]] inline bool ZoneHasBlockAt(const Zone &zone, const UPtr *base) {
  const uintptr_t n = uintptr_t(base) >> kMPBlockShift;
  return (zone.blockMap[n / 32].load(std::memory_order_acquire) >> (n % 32)) & 1;
}

// True when a master pointer's word holds a data address (not 0, not a
// free link), in one comparison: rotated by one bit, a free link (bit 0
// set) has its top bit set, and 0 stays 0.
[[gnu::always_inline]] inline bool IsLiveMaster(uintptr_t master) {
  return RotateRight(uInt32(master), 1) - 1 < 0x7FFFFFFFu;
}

// True when h is a live handle of the zone. Takes no lock.
[[gnu::always_inline]] inline bool ZoneCheckHandle(const Zone &zone, UHandle h) {
  const UPtr *block = BlockBase(h);
  if (!BlockHolds(block, h) || !ZoneHasBlockAt(zone, block)) return false;
  return IsLiveMaster(uintptr_t(*h));
}

// The header of the block (its start) whose handle's data lies at data.
[[gnu::always_inline]] inline int32 *HeaderOfData(int32 headerSize, uintptr_t data) {
  return reinterpret_cast<int32 *>((data - uintptr_t(headerSize)) & ~uintptr_t(7));
}
[[gnu::always_inline]] inline int32 *HeaderOfData(const Zone &zone, uintptr_t data) {
  return HeaderOfData(zone.headerSize, data);
}
// The header of a live handle's block.
inline int32 *HandleHeader(const Zone &zone, UHandle h) { return HeaderOfData(zone, uintptr_t(*h)); }
inline int32 HandleSize(const Zone &zone, UHandle h) { return HandleHeader(zone, h)[kHdrSize]; }
// True when the block of the header was carved out of a slab.
inline bool IsCarved(const Zone &zone, const int32 *header) {
  return zone.headerSize == kDSHeaderSize && (uInt32(header[kHdrFlags]) & kFlagCarved);
}

[[gnu::always_inline]] constexpr size_t RoundUp8(size_t n) { return (n + 7) & ~size_t(7); }

// Where a handle's data starts in its block, by the placement rule, when
// header and data take `used` bytes: right after the header, or 4 bytes
// later when rounding the block up to 8 adds 4 bytes, so that the data
// ends at the block's end.
[[gnu::always_inline]] inline size_t DataOffset(size_t used, int32 headerSize) {
  return size_t(headerSize) + (used % 8 == 4 ? 4 : 0);
}

// The bytes a slab gives a carved block of a handle of size bytes.
[[gnu::always_inline]] inline size_t CarvedBlockBytes(size_t size) { return RoundUp8(size + kDSHeaderSize); }
// Starts a slab that is to hold n carved blocks: its count of live blocks.
[[gnu::always_inline]] inline void StartSlab(uInt8 *slab, int32 n) {
  reinterpret_cast<int32 *>(slab)[0] = n;
  reinterpret_cast<int32 *>(slab)[1] = 0;
}
// Carves the block of the taken master pointer h, of size bytes, at byte
// `at` of the slab, and makes it h's data block; the place of the next
// block.
[[gnu::always_inline]] inline size_t CarveBlock(uInt8 *slab, size_t at, int32 size, UHandle h) {
  const size_t used = size_t(size) + kDSHeaderSize;
  int32 *header = reinterpret_cast<int32 *>(slab + at);
  header[kHdrSize] = size;
  header[kHdrFlags] = int32(kFlagCarved | uInt32(at));
  *h = slab + at + DataOffset(used, kDSHeaderSize);
  return at + RoundUp8(used);
}

// Reports a handle that failed validation (a DAbort naming the caller).
[[gnu::cold]] void ReportBadHandle(UHandle h, const char *caller);

// True when h is valid; otherwise reports it and returns false.
inline bool ZoneValidate(const Zone &zone, UHandle h, const char *caller) {
  if (ZoneCheckHandle(zone, h)) [[likely]]
    return true;
  ReportBadHandle(h, caller);
  return false;
}

// Zone operations on validated handles.
[[nodiscard]] MgErr ZoneAddMPBlock(Zone &zone);  // under the zone lock
// Whether handles may be made in batches now: not while an allocation
// fault is armed or memory checking is on, when each allocation is made,
// counted and reported by itself.
bool ZoneTakesBatches(const Zone &zone);
// Whether the zone's small blocks may be carved out of slabs: blocks with
// the data-space header, from a pool that does not check each block's
// bounds.
bool ZoneCarvesSlabs(const Zone &zone);
[[nodiscard]] UHandle ZoneNewHandle(Zone &zone, size_t size, bool clear);
// Makes count handles, handle i of sizes[i] bytes (not cleared), all or
// none. False, with nothing made or recorded, when any of them cannot be
// had, when an allocation fault is armed or when memory checking is on:
// the caller then makes them one at a time, which reports and counts as
// each allocation always has.
[[nodiscard]] bool ZoneNewHandles(Zone &zone, int32 count, const int32 *sizes, UHandle *handles);
// Takes up to count master pointers off the free chain into handles, in
// the order single allocations would take them, each set to null, adding
// master-pointer blocks as needed; the number taken, short of count only
// when a block cannot be had.
[[nodiscard]] int32 ZoneTakeMasters(Zone &zone, int32 count, UHandle *handles);
// Puts master pointers back at the head of the free chain, the last one
// first, so that the chain is as it was before they were taken from it.
void ZoneReturnMasters(Zone &zone, const UHandle *handles, int32 count);
void ZoneDisposeHandle(Zone &zone, UHandle h);
// Gives a handle whose size differs from size that size.
[[nodiscard]] MgErr ZoneResize(Zone &zone, UHandle h, int32 size, bool clear);

// SetHandleSize of a zone, for the caller named in a report. A handle
// that has the size already is left as it is, which counts as a resize
// but not towards an allocation fault; that case, the one readers of
// values meet most, takes no call.
inline MgErr ZoneSetHandleSize(Zone &zone, UHandle h, int32 size, bool clear, const char *caller) {
  if (size < 0) return kErrArg;
  if (!ZoneValidate(zone, h, caller)) return kErrBadHandle;
  if (HandleSize(zone, h) == size) {
    CountUp(zone.resizes);
    return kErrNone;
  }
  return ZoneResize(zone, h, size, clear);
}
// Checks the free chain (with memory checking on). Returns the message of
// the damage found, NULL when the chain is sound; the caller reports it
// once it has released the zone lock.
const char *ZoneFreeChainDamage(const Zone &zone);

// Zone start-up and shutdown.
[[nodiscard]] Zone *ZoneCreate(int32 headerSize, int32 blocks);
// Frees every live handle (logging each one), the master-pointer blocks
// and the zone record; adds up the handles and bytes recovered.
void ZoneDestroy(Zone *zone, int32 *handles, int32 *bytes);

// Start-up and shutdown of the memory-full record's lock.
[[nodiscard]] MgErr MemFullStart(void);
void MemFullFinish(void);

// MemCheck of a zone: free chain, pool walk, block chain; fills stats when
// given and sound; verbose prints them.
[[nodiscard]] MgErr MemCheck(Zone &zone, bool verbose, MemStatRec *stats);

}  // namespace memzone
