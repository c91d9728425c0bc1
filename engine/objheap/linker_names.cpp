// Linker names: each name held once, in 751 chains selected by the hash of
// the upper-cased name, every chain kept in ascending order of its names
// compared without regard to letter case, so that two names that differ
// only in case share one record.
//
// Until the linker's sweep runs from the main loop, a record is freed as
// soon as its last holder lets it go.
#include <cstring>

#include "zr/debug.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
LinkerName *gNameArray[kLinkerNameChains];
const uInt8 kEmptyName[1] = {0};

int32 BucketOf(ConstPStr name) { return int32(PStrHash(name, true) % kLinkerNameChains); }
}  // namespace

LinkerName *FindOrCreateLinkerName(ConstPStr name, int32 *bucket) {
  if (!name) name = kEmptyName;
  const int32 index = BucketOf(name);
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
  PStr copy = record ? AZNewPtr(size_t(name[0]) + 1) : nullptr;
  if (!copy) {
    if (record) AZDisposePtr(reinterpret_cast<UPtr>(record));
    DWarn("Was not able to allocate new LinkerName.");
    if (bucket) *bucket = 0;
    return nullptr;
  }
  std::memcpy(copy, name, size_t(name[0]) + 1);
  record->name = copy;
  LinkerName *&link = prev ? prev->next : gNameArray[index];
  record->next = link;
  link = record;
  if (bucket) *bucket = index;
  return record;
}

Bool32 LinkerNameExists(ConstPStr name) {
  if (!name) name = kEmptyName;
  for (LinkerName *r = gNameArray[BucketOf(name)]; r; r = r->next)
    if (PStrCaseCmp(r->name, name) == 0) return 1;
  return 0;
}

void ReleaseLinkerName(LinkerName *record) {
  if (!record) return;
  if (--record->count > 0) return;
  LinkerName **link = &gNameArray[BucketOf(record->name)];
  while (*link && *link != record) link = &(*link)->next;
  if (*link) *link = record->next;
  AZDisposePtr(record->name);
  AZDisposePtr(reinterpret_cast<UPtr>(record));
}
