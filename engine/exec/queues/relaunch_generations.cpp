// The table of relaunch generations: open addressing with linear probing
// in a power-of-two array kept at most half full, deletion by moving the
// following entries back (no tombstones), under a spin lock held for a few
// probes only.
#include "exec/queues/relaunch_generations.h"

#include <new>
#include <thread>

namespace {
struct Slot {
  uInt32 number;  // 0: free
  RelaunchGenerationEntry entry;
};

constexpr uInt32 kGenerationMask = 0xFFFFFFFFu >> kRelaunchGenerationShift;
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

uInt32 Home(uInt32 number) { return (number * 2654435761u) & (gCapacity - 1); }

// The slot of the number, or gCapacity when it is not in the table.
uInt32 Find(uInt32 number) {
  if (!gCapacity) return 0;
  for (uInt32 i = Home(number);; i = (i + 1) & (gCapacity - 1)) {
    if (gSlots[i].number == number) return i;
    if (gSlots[i].number == 0) return gCapacity;
  }
}

void Place(uInt32 number, const RelaunchGenerationEntry &entry) {
  uInt32 i = Home(number);
  while (gSlots[i].number) i = (i + 1) & (gCapacity - 1);
  gSlots[i] = {number, entry};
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
    if (old[i].number) Place(old[i].number, old[i].entry);
  delete[] old;
  return true;
}

// Empties the slot and moves back the entries of the same run that can
// no longer be reached past it.
void Erase(uInt32 hole) {
  const uInt32 mask = gCapacity - 1;
  for (uInt32 i = (hole + 1) & mask; gSlots[i].number; i = (i + 1) & mask) {
    const uInt32 home = Home(gSlots[i].number);
    // The entry stays when its home lies cyclically after the hole, up to i.
    const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
    if (stays) continue;
    gSlots[hole] = gSlots[i];
    hole = i;
  }
  gSlots[hole].number = 0;
  --gUsed;
}

uInt32 NextFree() {
  uInt32 number;
  do {
    gLast = (gLast + 1) & kGenerationMask;
    number = gLast;
  } while (number == 0 || Find(number) != gCapacity);
  return number;
}
}  // namespace

uInt32 RelaunchGenerationAdd(const RelaunchGenerationEntry &entry) {
  TableLock hold;
  if (!Reserve()) return 0;
  const uInt32 number = NextFree();
  Place(number, entry);
  ++gUsed;
  return number;
}

uInt32 RelaunchGenerationMove(uInt32 old, RelaunchRec *record) {
  TableLock hold;
  RelaunchGenerationEntry entry{record, nullptr};
  const uInt32 at = Find(old);
  if (at != gCapacity) {
    entry = gSlots[at].entry;
    Erase(at);
  }
  if (!Reserve()) return 0;
  const uInt32 number = NextFree();
  Place(number, entry);
  ++gUsed;
  return number;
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
