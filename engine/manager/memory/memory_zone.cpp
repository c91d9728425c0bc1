// The zones' master pointers and handle blocks: taking and returning
// master pointers, adding master-pointer blocks, validating handles,
// allocating, resizing and freeing handle blocks, and the zones' start-up
// and shutdown. See memory_zone.h for the data structure.
#include "manager/memory/memory_zone.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "manager/memory/memory_fault.h"
#include "manager/threads/thread_internal.h"
#include "platform/memory/pool.h"
#include "zr/debug.h"

namespace memzone {

Zone *gAZ = nullptr;
Zone *gDS = nullptr;
ThMutex *gZoneLock = nullptr;
std::atomic<bool> gMemChecking{false};

namespace {

UPtr FreeLink(const UPtr *next) { return reinterpret_cast<UPtr>(uintptr_t(next) | kFreeBit); }
UPtr *NextFree(const UPtr *master) { return reinterpret_cast<UPtr *>(uintptr_t(*master) & ~kFreeBit); }

// Bytes of a block whose data of the size starts at dataOffset: the data
// ends at the block's end. An empty handle's block keeps 8 bytes past its
// data address, so that the address lies inside the block, where a leak
// checker looking for references to the block finds it.
size_t BlockBytes(size_t dataOffset, size_t size) { return RoundUp8(dataOffset + std::max<size_t>(size, 1)); }

// Block size and data offset of a handle of the given size by the
// placement rule; false when the block would exceed what the pool gives.
bool HandleLayout(size_t size, int32 headerSize, size_t *blockSize, size_t *dataOffset) {
  if (size > platform::kPoolMaxBlock - size_t(headerSize) - 8) return false;
  *dataOffset = DataOffset(size + size_t(headerSize), headerSize);
  *blockSize = BlockBytes(*dataOffset, size);
  return true;
}

// The distance of a handle's block from the start of the pool block it
// lies in: its slab's start for a carved block, and for any other one 0
// unless it is placed (see memory_zone.h). AZ blocks lie at their pool
// block's start.
size_t PoolOffset(const Zone &zone, const uInt8 *block) {
  const int32 flags = reinterpret_cast<const int32 *>(block)[kHdrFlags];
  return zone.headerSize == kDSHeaderSize ? uInt32(flags) & kBlockOffsetMask : 0;
}

// True when a handle block of the zone of blockSize bytes is placed in its
// page (see memory_zone.h).
bool IsPlaced(const Zone &zone, size_t blockSize) {
  return blockSize >= kPlacedFrom && zone.headerSize == kDSHeaderSize &&
         blockSize <= platform::kPoolMaxBlock - kPlacePage && !platform::PoolChecksBounds();
}

// A handle block of at least blockSize bytes of its own, placed where it
// is large enough, with its flags word set: 0 but for a placed DS block's
// distance from its pool block's start. NULL when refused.
uInt8 *NewBlock(const Zone &zone, size_t blockSize) {
  const bool placed = IsPlaced(zone, blockSize);
  uInt8 *pool = static_cast<uInt8 *>(platform::PoolAlloc(placed ? blockSize + kPlacePage - 8 : blockSize));
  if (!pool) return nullptr;
  // The pool's blocks are 8-aligned, and so is the distance.
  const size_t offset = placed ? (kPlacedHeaderAt - uintptr_t(pool)) % kPlacePage : 0;
  uInt8 *block = pool + offset;
  reinterpret_cast<int32 *>(block)[kHdrFlags] = int32(offset);
  return block;
}

// Copies the first `used` bytes (header and data) of a handle's block to
// a block of NewBlock's, whose place in its pool block a DS flags word
// keeps; an AZ flags word goes with the rest.
void CopyBlock(const Zone &zone, uInt8 *to, const uInt8 *from, size_t used) {
  const int32 flags = reinterpret_cast<const int32 *>(to)[kHdrFlags];
  memcpy(to, from, used);
  if (zone.headerSize == kDSHeaderSize) reinterpret_cast<int32 *>(to)[kHdrFlags] = flags;
}

// Grows a handle's own block to at least blockSize bytes, keeping its
// first `used` bytes (header and data); NULL when refused, and then the
// block is left as it was. A block that has the bytes already (the pool
// rounds blocks up to its size classes) stays where it is. One that has
// not moves to a block half as large again at least, so that a handle
// grown in small steps, as appending does, moves a number of times that
// grows with the logarithm of its size rather than at every size class of
// the pool; should that much be refused, it asks for what it needs and no
// more. A move copies only the bytes in use, not the whole of the old
// block, and places the new block afresh.
uInt8 *GrowBlock(const Zone &zone, uInt8 *block, size_t used, size_t blockSize) {
  uInt8 *pool = block - PoolOffset(zone, block);
  const size_t usable = platform::PoolUsableSize(pool);
  const size_t room = usable - size_t(block - pool);
  if (blockSize <= room) return block;
  const size_t roomy = RoundUp8(room + room / 2);
  uInt8 *moved = roomy > blockSize ? NewBlock(zone, roomy) : nullptr;
  if (!moved) moved = NewBlock(zone, blockSize);
  if (!moved) return nullptr;
  CopyBlock(zone, moved, block, used);
  platform::PoolFreeSized(pool, usable);
  return moved;
}

// Shrinks a handle's own block to blockSize bytes; the pool may move it,
// and it keeps its distance from its pool block's start. NULL when
// refused, and then the block is left as it was.
uInt8 *ShrinkBlock(const Zone &zone, uInt8 *block, size_t blockSize) {
  const size_t offset = PoolOffset(zone, block);
  uInt8 *pool = static_cast<uInt8 *>(platform::PoolResize(block - offset, offset + blockSize));
  return pool ? pool + offset : nullptr;
}

// Frees a handle's block: a carved one counts its slab down, and the
// slab's last block frees the slab.
void FreeBlock(const Zone &zone, int32 *header) {
  uInt8 *pool = reinterpret_cast<uInt8 *>(header) - PoolOffset(zone, reinterpret_cast<uInt8 *>(header));
  if (!IsCarved(zone, header)) {
    platform::PoolFreeSized(pool, size_t(uInt32(header[kHdrSize])));
    return;
  }
  if (__atomic_sub_fetch(reinterpret_cast<int32 *>(pool), 1, __ATOMIC_ACQ_REL) == 0) platform::PoolFree(pool);
}

// A carved block that must grow moves to a block of its own of blockSize
// bytes, keeping its first `used` bytes; NULL when refused, and then it
// stays where it is.
uInt8 *LeaveSlab(const Zone &zone, uInt8 *block, size_t used, size_t blockSize) {
  uInt8 *own = NewBlock(zone, blockSize);
  if (!own) return nullptr;
  CopyBlock(zone, own, block, used);
  FreeBlock(zone, reinterpret_cast<int32 *>(block));
  return own;
}

}  // namespace

void ZoneReturnMasters(Zone &zone, const UHandle *handles, int32 count) {
  ThMutexAcquireInline(gZoneLock);
  for (int32 i = count - 1; i >= 0; --i) {
    *handles[i] = FreeLink(zone.freeHead);
    zone.freeHead = handles[i];
  }
  zone.freeCount += count;
  ThMutexReleaseInline(gZoneLock);
}

namespace {

// Makes block, of NewBlock's and of a size by the placement rule, the
// data block of the taken master pointer h.
void PlaceHandle(const Zone &zone, UHandle h, uInt8 *block, size_t size, size_t dataOffset) {
  int32 *header = reinterpret_cast<int32 *>(block);
  header[kHdrSize] = int32(size);
  if (zone.headerSize == kAZHeaderSize) header[kHdrBackLink] = int32(uintptr_t(h));
  *h = block + dataOffset;
}

}  // namespace

// The loops that run once per handle here and below are functions of
// their own, aligned to a power of two at least their size: the emulator
// that runs the engine where the kernel cannot links a jump to its target
// only within one 4 KiB page, so a loop straddling a page boundary costs
// a lookup on every turn, a cost that otherwise changes with every build.
[[gnu::noinline, gnu::aligned(512)]] int32 ZoneTakeMasters(Zone &zone, int32 count, UHandle *handles) {
  int32 taken = 0;
  ThMutexAcquireInline(gZoneLock);
  while (taken < count && (zone.freeHead || ZoneAddMPBlock(zone) == kErrNone)) {
    // As many as the free chain holds, in a loop that need not look for
    // its end. A count that disagrees with the chain (damage, which
    // memory checking reports) ends the batch rather than the loop.
    const int32 n = std::min(count - taken, zone.freeCount);
    if (n <= 0) break;
    UHandle h = zone.freeHead;
    // Each master pointer's place is known only once the one before it is
    // read, so a walk that waited for each read would take the chain one
    // load at a time. Master pointers freed one after another lie one
    // after another in the chain, a word apart, up or down: the walk
    // steps on as far as it stepped last and checks the step against the
    // read, taking the read's where they differ. The check is a branch,
    // which the processor foresees, so the next place does not wait for
    // the read. The compiler is kept from seeing that the step checked
    // is the step taken, which would have it take the read's every time
    // (and wait for it), and from turning the branch into a choice that
    // waits. The step is reckoned in address bytes: the chain's blocks
    // are apart, and a guess may point nowhere until it is checked.
    uintptr_t step = 0;
    for (int32 k = 0; k < n; ++k) {
      handles[taken + k] = h;
      const UHandle next = NextFree(h);
      *h = nullptr;
      UHandle guess = reinterpret_cast<UHandle>(reinterpret_cast<uintptr_t>(h) + step), checked = guess;
      asm("" : "+r"(checked));
      if (next != checked) [[unlikely]] {
        asm volatile("");
        step = reinterpret_cast<uintptr_t>(next) - reinterpret_cast<uintptr_t>(h);
        guess = next;
      }
      h = guess;
    }
    zone.freeHead = h;
    zone.freeCount -= n;
    taken += n;
  }
  ThMutexReleaseInline(gZoneLock);
  return taken;
}

bool ZoneTakesBatches(const Zone &zone) {
  return !zone.faultArmed.load(std::memory_order_relaxed) && !gMemChecking.load(std::memory_order_relaxed);
}

bool ZoneCarvesSlabs(const Zone &zone) {
  return zone.headerSize == kDSHeaderSize && !platform::PoolChecksBounds();
}

namespace {

// How many of the n DS blocks of the sizes, from the first, one slab
// holds, and the slab's bytes; a negative size or one too large ends the
// run.
[[gnu::noinline, gnu::aligned(128)]] int32 SlabRun(const int32 *sizes, int32 n, size_t *bytes) {
  size_t total = kSlabHeaderBytes;
  int32 run = 0;
  for (; run < n; ++run) {
    // A negative size, as a large one, becomes one past what a slab holds.
    const size_t size = std::min<size_t>(uInt32(sizes[run]), kSlabBytes + 1);
    const size_t next = total + CarvedBlockBytes(size);
    if (next > kSlabBytes) break;
    total = next;
  }
  *bytes = total;
  return run;
}

// Carves the DS blocks of the n handles out of one slab of the given bytes
// (see memory_zone.h); false when the pool refuses it. The sizes are those
// SlabRun fitted into it.
[[gnu::noinline, gnu::aligned(256)]] bool CarveSlab(const UHandle *handles, const int32 *sizes, int32 n,
                                                   size_t bytes) {
  uInt8 *slab = static_cast<uInt8 *>(platform::PoolAlloc(bytes));
  if (!slab) return false;
  StartSlab(slab, n);
  size_t at = kSlabHeaderBytes;
  for (int32 i = 0; i < n; ++i) at = CarveBlock(slab, at, sizes[i], handles[i]);
  return true;
}

// Gives the taken master pointers blocks; the number given. Small blocks
// are carved out of slabs, where slabs may be made; the others, and all
// where they may not, are asked of the pool one by one.
int32 PlaceBlocks(const Zone &zone, int32 count, const int32 *sizes, const UHandle *handles) {
  const bool carve = ZoneCarvesSlabs(zone);
  int32 made = 0;
  while (made < count) {
    size_t bytes = 0;
    const int32 run = carve ? SlabRun(sizes + made, count - made, &bytes) : 0;
    if (run > 1) {
      if (!CarveSlab(handles + made, sizes + made, run, bytes)) return made;
      made += run;
      continue;
    }
    size_t blockSize = 0;
    size_t dataOffset = 0;
    if (sizes[made] < 0 || !HandleLayout(size_t(sizes[made]), zone.headerSize, &blockSize, &dataOffset))
      return made;
    uInt8 *block = NewBlock(zone, blockSize);
    if (!block) return made;
    PlaceHandle(zone, handles[made], block, size_t(sizes[made]), dataOffset);
    ++made;
  }
  return made;
}
}  // namespace

void ReportBadHandle(UHandle h, const char *caller) {
  DAbort("invalid handle 0x%lx passed to %s", static_cast<unsigned long>(uintptr_t(h)), caller);
}

MgErr ZoneAddMPBlock(Zone &zone) {
  void *unit = platform::PoolAllocAligned(kMPUnitBytes, kMPBlockAlignment);
  if (!unit) return kErrMemFull;
  UPtr *block = const_cast<UPtr *>(BlockBase(unit));
  // The new master pointers are chained in address order; the last one
  // leads on to what was free before.
  for (int32 i = 1; i < kMPPerBlock; ++i) block[i] = FreeLink(&block[i + 1]);
  block[kMPPerBlock] = FreeLink(zone.freeHead);
  zone.freeHead = &block[1];
  zone.freeCount += kMPPerBlock;
  block[0] = reinterpret_cast<UPtr>(zone.firstBlock);
  zone.firstBlock = block;
  zone.blockCount++;
  // Publish the block only once its words are written: validation reads
  // the map without the lock.
  const uintptr_t n = uintptr_t(block) >> kMPBlockShift;
  zone.blockMap[n / 32].fetch_or(uInt32(1) << (n % 32), std::memory_order_release);
  return kErrNone;
}

const char *ZoneFreeChainDamage(const Zone &zone) {
  if (zone.freeCount < 0) return "bad freemaster count";
  const UPtr *master = zone.freeHead;
  for (int32 i = 0; i < zone.freeCount; ++i) {
    if (!master) return "freemaster chain isn't NULL terminated!";
    master = NextFree(master);
  }
  return master ? "freemaster chain isn't NULL terminated!" : nullptr;
}

UHandle ZoneNewHandle(Zone &zone, size_t size, bool clear) {
  // Reports (damage, refusals) go out after the zone lock is released: the
  // debug output and the memory-full record take locks of their own.
  const char *damageBefore = nullptr;
  const char *damageAfter = nullptr;
  bool blockRefused = false;
  UHandle h = nullptr;
  ThMutexAcquireInline(gZoneLock);
  if (gMemChecking) damageBefore = ZoneFreeChainDamage(zone);
  if (!zone.freeHead && ZoneAddMPBlock(zone) != kErrNone) {
    blockRefused = true;
  } else {
    h = zone.freeHead;
    zone.freeHead = NextFree(h);
    zone.freeCount--;
    if (gMemChecking) damageAfter = ZoneFreeChainDamage(zone);
    *h = nullptr;
  }
  ThMutexReleaseInline(gZoneLock);
  if (damageBefore) DAbort("%s", damageBefore);
  if (damageAfter) DAbort("%s", damageAfter);
  if (blockRefused) {
    MemFullNote(int32(kMPBlockBytes), 0);
    return nullptr;
  }

  size_t blockSize = 0;
  size_t dataOffset = 0;
  uInt8 *block = nullptr;
  if (HandleLayout(size, zone.headerSize, &blockSize, &dataOffset) && !AllocationRefused(zone))
    block = NewBlock(zone, blockSize);
  if (!block) {
    MemFullNote(int32(size), 0);
    ZoneReturnMasters(zone, &h, 1);
    return nullptr;
  }
  PlaceHandle(zone, h, block, size, dataOffset);
  if (clear) memset(*h, 0, size);
  CountUp(zone.handlesCreated);
  return h;
}

bool ZoneNewHandles(Zone &zone, int32 count, const int32 *sizes, UHandle *handles) {
  if (count <= 0) return count == 0;
  if (!ZoneTakesBatches(zone)) return false;
  // The master pointers one lock holds, in the order single allocations
  // would take them.
  const int32 taken = ZoneTakeMasters(zone, count, handles);
  const int32 made = taken == count ? PlaceBlocks(zone, count, sizes, handles) : 0;
  if (made == count) {
    CountUp(zone.handlesCreated, count);
    return true;
  }
  for (int32 i = 0; i < made; ++i) FreeBlock(zone, HandleHeader(zone, handles[i]));
  ZoneReturnMasters(zone, handles, taken);
  return false;
}

void ZoneDisposeHandle(Zone &zone, UHandle h) {
  FreeBlock(zone, HandleHeader(zone, h));
  ZoneReturnMasters(zone, &h, 1);
}

MgErr ZoneResize(Zone &zone, UHandle h, int32 size, bool clear) {
  uInt8 *block = reinterpret_cast<uInt8 *>(HandleHeader(zone, h));
  size_t offset = size_t(*h - block);
  int32 oldSize = reinterpret_cast<int32 *>(block)[kHdrSize];
  // The data keeps its offset in the block, so its alignment stays.
  size_t blockSize = BlockBytes(offset, size_t(size));
  const size_t oldEnd = offset + size_t(oldSize);
  uInt8 *moved = nullptr;
  if (!AllocationRefused(zone)) {
    if (IsCarved(zone, reinterpret_cast<int32 *>(block)))
      moved = size > oldSize ? LeaveSlab(zone, block, oldEnd, blockSize) : block;
    else
      moved = size > oldSize ? GrowBlock(zone, block, oldEnd, blockSize) : ShrinkBlock(zone, block, blockSize);
  }
  CountUp(zone.resizes);
  if (!moved) {
    // The record keeps a signed size; a request past it counts as the largest.
    MemFullNote(blockSize > size_t(INT32_MAX) ? INT32_MAX : int32(blockSize), 0);
    return kErrMemFull;
  }
  if (moved != block) CountUp(zone.moves);
  if (clear && oldEnd < blockSize) memset(moved + oldEnd, 0, blockSize - oldEnd);
  *h = moved + offset;
  reinterpret_cast<int32 *>(moved)[kHdrSize] = size;
  return kErrNone;
}

Zone *ZoneCreate(int32 headerSize, int32 blocks) {
  void *record = platform::PoolAllocPlain(sizeof(Zone));
  if (!record) return nullptr;
  Zone *zone = new (record) Zone{};
  zone->headerSize = headerSize;
  // A block that cannot be had now is added by the first allocation that
  // needs it.
  for (int32 i = 0; i < blocks && ZoneAddMPBlock(*zone) == kErrNone; ++i) {
  }
  return zone;
}

void ZoneDestroy(Zone *zone, int32 *handles, int32 *bytes) {
  const bool isAZ = zone->headerSize == kAZHeaderSize;
  // Every master pointer is free or live, so once as many live ones are
  // found as the zone holds, the words left hold free ones only and are
  // not read: handles are taken from the newest block first, and its
  // first words are where the walk starts.
  int32 live = zone->blockCount * kMPPerBlock - zone->freeCount;
  UPtr *block = zone->firstBlock;
  while (block) {
    for (int32 i = 1; i <= kMPPerBlock && live > 0; ++i) {
      UHandle h = &block[i];
      uintptr_t master = uintptr_t(*h);
      if (master == 0 || (master & kFreeBit)) continue;
      --live;
      int32 size = HandleSize(*zone, h);
      if (isAZ)
        DPrintf("AZ handle 0x%lx, size %ld still allocated.", static_cast<unsigned long>(uintptr_t(h)),
                static_cast<long>(size));
      else
        DPrintf("DS handle 0x%lx, size %ld still allocated.", static_cast<unsigned long>(uintptr_t(h)),
                static_cast<long>(size));
      FreeBlock(*zone, HandleHeader(*zone, h));
      ++*handles;
      *bytes += size;
    }
    UPtr *next = reinterpret_cast<UPtr *>(block[0]);
    platform::PoolFree(reinterpret_cast<void *>(BlockUnit(block)));
    block = next;
  }
  zone->~Zone();
  platform::PoolFree(zone);
}

}  // namespace memzone
