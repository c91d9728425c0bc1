// The table of relaunch generations: open addressing with linear probing
// in a power-of-two array kept at most half full, deletion by moving the
// following entries back (no tombstones), under a spin lock held for a few
// probes only. The table holds blocks of numbers: a record owns the block
// of its number, and the table is looked up by the number's block.
#include "exec/queues/relaunch_generations.h"

#include <new>
#include <thread>

namespace {
struct Slot {
  uInt32 block;  // 0: free
  RelaunchGenerationEntry entry;
};

constexpr uInt32 kBlockMask = kRelaunchGenerationsPerBlock - 1;
constexpr uInt32 kBlockShift = __builtin_ctz(kRelaunchGenerationsPerBlock);
constexpr uInt32 kLastBlock = (0xFFFFFFFFu >> kRelaunchGenerationShift) >> kBlockShift;
static_assert((kRelaunchGenerationsPerBlock & kBlockMask) == 0, "blocks of a power of two numbers");
constexpr uInt32 kFirstGenerationCapacity = 64;

Slot *gSlots = nullptr;
uInt32 gCapacity = 0;  // a power of two, or 0 before the first entry
uInt32 gUsed = 0;
uInt32 gLast = 0;
int32 gLock = 0;
RelaunchGenerationUse *gUses = nullptr;  // the records in use by callbacks
uInt32 gDisposalsWaiting = 0;

// A tag of the calling thread: the address of a thread-local object.
const void *ThisThread() {
  static thread_local char tag;
  return &tag;
}

class TableLock {
 public:
  TableLock() {
    while (__atomic_exchange_n(&gLock, 1, __ATOMIC_ACQUIRE)) std::this_thread::yield();
  }
  ~TableLock() { __atomic_store_n(&gLock, 0, __ATOMIC_RELEASE); }
  TableLock(const TableLock &) = delete;
  TableLock &operator=(const TableLock &) = delete;
};

uInt32 Home(uInt32 block) { return (block * 2654435761u) & (gCapacity - 1); }

// The slot of the block, or gCapacity when it is not in the table.
uInt32 FindBlock(uInt32 block) {
  if (!gCapacity) return 0;
  for (uInt32 i = Home(block);; i = (i + 1) & (gCapacity - 1)) {
    if (gSlots[i].block == block) return i;
    if (gSlots[i].block == 0) return gCapacity;
  }
}

// The slot of the number's block, or gCapacity.
uInt32 Find(uInt32 number) { return FindBlock(number >> kBlockShift); }

void Place(uInt32 block, const RelaunchGenerationEntry &entry) {
  uInt32 i = Home(block);
  while (gSlots[i].block) i = (i + 1) & (gCapacity - 1);
  gSlots[i] = {block, entry};
}

// Room for one more entry: false without memory.
bool Reserve() {
  if ((gUsed + 1) * 2 <= gCapacity) return true;
  const uInt32 capacity = gCapacity ? gCapacity * 2 : kFirstGenerationCapacity;
  Slot *slots = new (std::nothrow) Slot[capacity]();
  if (!slots) return false;
  Slot *old = gSlots;
  const uInt32 oldCapacity = gCapacity;
  gSlots = slots;
  gCapacity = capacity;
  for (uInt32 i = 0; i < oldCapacity; ++i)
    if (old[i].block) Place(old[i].block, old[i].entry);
  delete[] old;
  return true;
}

// Empties the slot and moves back the entries of the same run that can
// no longer be reached past it.
void Erase(uInt32 hole) {
  const uInt32 mask = gCapacity - 1;
  for (uInt32 i = (hole + 1) & mask; gSlots[i].block; i = (i + 1) & mask) {
    const uInt32 home = Home(gSlots[i].block);
    // The entry stays when its home lies cyclically after the hole, up to i.
    const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
    if (stays) continue;
    gSlots[hole] = gSlots[i];
    hole = i;
  }
  gSlots[hole].block = 0;
  --gUsed;
}

// Places the entry in the next free block and answers the block's first
// number. Room reserved.
uInt32 PlaceInFreeBlock(const RelaunchGenerationEntry &entry) {
  uInt32 block;
  do {
    gLast = gLast == kLastBlock ? 1 : gLast + 1;
    block = gLast;
  } while (FindBlock(block) != gCapacity);
  Place(block, entry);
  ++gUsed;
  return block << kBlockShift;
}
}  // namespace

uInt32 RelaunchGenerationAdd(const RelaunchGenerationEntry &entry) {
  TableLock hold;
  if (!Reserve()) return 0;
  return PlaceInFreeBlock(entry);
}

uInt32 RelaunchGenerationMove(uInt32 old, RelaunchRec *record) {
  // The record owns the block of its number until the block's last one:
  // the next number of the block maps to the same entry already.
  if ((old + 1) & kBlockMask) return old + 1;
  TableLock hold;
  RelaunchGenerationEntry entry{record, nullptr};
  const uInt32 at = Find(old);
  if (at != gCapacity) {
    entry = gSlots[at].entry;
    Erase(at);
  }
  if (!Reserve()) return 0;
  return PlaceInFreeBlock(entry);
}

void RelaunchGenerationDrop(uInt32 generation) {
  TableLock hold;
  const uInt32 at = Find(generation);
  if (at != gCapacity) Erase(at);
}

bool RelaunchGenerationFind(uInt32 generation, RelaunchGenerationEntry *entry) {
  TableLock hold;
  const uInt32 at = Find(generation);
  if (at == gCapacity) return false;
  *entry = gSlots[at].entry;
  return true;
}

bool RelaunchGenerationFindAndUse(uInt32 generation, RelaunchGenerationEntry *entry, RelaunchGenerationUse *use) {
  TableLock hold;
  const uInt32 at = Find(generation);
  if (at == gCapacity) return false;
  *entry = gSlots[at].entry;
  *use = {entry->record, ThisThread(), gUses};
  gUses = use;
  return true;
}

void RelaunchGenerationEndUse(RelaunchGenerationUse *use) {
  TableLock hold;
  RelaunchGenerationUse **link = &gUses;
  while (*link != use) link = &(*link)->next;
  *link = use->next;
}

namespace {
// Whether another thread uses the record. The lock is held.
bool UsedElsewhere(const RelaunchRec *record) {
  for (const RelaunchGenerationUse *use = gUses; use; use = use->next)
    if (use->record == record && use->thread != ThisThread()) return true;
  return false;
}
}  // namespace

void RelaunchGenerationDropForDisposal(uInt32 generation, const RelaunchRec *record) {
  {
    TableLock hold;
    // Only the record's own entry: a number that a failed renewal gave up
    // may have gone to another record since.
    const uInt32 at = Find(generation);
    if (at != gCapacity && gSlots[at].entry.record == record) Erase(at);
    if (!UsedElsewhere(record)) return;
    ++gDisposalsWaiting;
  }
  // No callback finds the number any more; those that found it before
  // end their use when they return.
  for (;;) {
    std::this_thread::yield();
    TableLock hold;
    if (!UsedElsewhere(record)) {
      --gDisposalsWaiting;
      return;
    }
  }
}

uInt32 RelaunchGenerationDisposalsWaiting() {
  TableLock hold;
  return gDisposalsWaiting;
}
