// Linker names: each name held once, in 751 chains selected by the ELF hash
// of the name upper-cased with the engine's code page, every chain kept in
// ascending order of its names compared without regard to letter case, so
// that two names that differ only in case share one record.
//
// A record whose last holder lets it go is not freed at once: a caller may
// still hold the pointer it obtained in the same step, and a new holder
// may take the record again. Records at count 0 are freed by the sweep,
// posted to the main thread whenever a record is made or falls to 0. One
// queued sweep stands for all: while one is posted and the queue is not
// empty, nothing more is posted (a sweep event that was flushed unrun is
// posted again once the queue has drained).
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/strings.h"

#define OH_SOURCE "linker"

namespace {
LinkerName *gNameArray[kLinkerNameChains];
const uInt8 kEmptyName[1] = {0};
bool gSweepPosted = false;

void RunSweep(intptr_t, intptr_t, intptr_t, intptr_t) { SweepLinkerNames(); }

// When the queue refuses (not up, or full), the records wait for a later
// posting or for the linker's shutdown.
void PostSweep() {
  if (gSweepPosted && WCountPendingEvents() > 0) return;
  const MgErr err = WPostCallEvent(RunSweep, 1, kLevelAnyDepth, 0, 0, 0, 0, 0, nullptr);
  gSweepPosted = err == kErrNone;
  if (err) OH_PRINTF("linker name sweep not posted: %d", int(err));
}

PStr CopyOf(ConstPStr name) {
  PStr copy = AZNewPtr(size_t(name[0]) + 1);
  if (copy) std::memcpy(copy, name, size_t(name[0]) + 1);
  return copy;
}
}  // namespace

int32 LinkerNameBucket(ConstPStr name) { return int32(PStrHash(name, true) % kLinkerNameChains); }

LinkerName *FindOrCreateLinkerName(ConstPStr name, int32 *bucket) {
  if (!name) name = kEmptyName;
  const int32 index = LinkerNameBucket(name);
  LinkerName *prev = nullptr;
  for (LinkerName *r = gNameArray[index]; r; prev = r, r = r->next) {
    const int32 order = PStrCaseCmp(r->name, name);
    if (order == 0) {
      if (bucket) *bucket = index;
      return r;
    }
    if (order > 0) break;
  }
  auto *record = reinterpret_cast<LinkerName *>(AZNewPClr(sizeof(LinkerName)));
  PStr copy = record ? CopyOf(name) : nullptr;
  if (!copy) {
    if (record) AZDisposePtr(reinterpret_cast<UPtr>(record));
    OH_WARN("Was not able to allocate new LinkerName.");
    if (bucket) *bucket = 0;
    return nullptr;
  }
  record->name = copy;
  LinkerName *&link = prev ? prev->next : gNameArray[index];
  record->next = link;
  link = record;
  if (bucket) *bucket = index;
  PostSweep();
  return record;
}

Bool32 LinkerNameExists(ConstPStr name) {
  if (!name) name = kEmptyName;
  for (LinkerName *r = gNameArray[LinkerNameBucket(name)]; r; r = r->next)
    if (PStrCaseCmp(r->name, name) == 0) return 1;
  return 0;
}

void ReleaseLinkerName(LinkerName *record) {
  if (!record) return;
  if (record->count <= 0) {
    OH_WARN("ReleaseLinkerName: \"%p\" has no holder", record->name);
    return;
  }
  if (--record->count == 0) PostSweep();
}

MgErr SetLinkerName(LinkerName *record, ConstPStr name) {
  if (!record || !name || PStrCaseCmp(record->name, name) != 0) return kErrArg;  // the record keeps its place
  PStr copy = CopyOf(name);
  if (!copy) return kErrMemFull;
  AZDisposePtr(record->name);
  record->name = copy;
  return kErrNone;
}

void UnlinkAndDisposeLinkerName(LinkerName *record) {
  if (!record) return;
  LinkerName **link = &gNameArray[LinkerNameBucket(record->name)];
  while (*link && *link != record) link = &(*link)->next;
  if (*link) *link = record->next;
  AZDisposePtr(record->name);
  AZDisposePtr(reinterpret_cast<UPtr>(record));
}

LinkerName *LinkerNameChainHead(int32 chain) {
  return chain >= 0 && chain < kLinkerNameChains ? gNameArray[chain] : nullptr;
}

void SweepLinkerNames(void) {
  gSweepPosted = false;
  for (LinkerName *&head : gNameArray) {
    for (LinkerName **link = &head; *link;) {
      LinkerName *r = *link;
      if (r->count != 0) {
        link = &r->next;
        continue;
      }
      *link = r->next;
      AZDisposePtr(r->name);
      AZDisposePtr(reinterpret_cast<UPtr>(r));
    }
  }
}

#undef OH_SOURCE
