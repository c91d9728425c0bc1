// The named-object registry: two sorted lists of reference-object records,
// {i32 count, record pointers}, searched by binary search and guarded by
// one lock. Lists are made on first use with room for one record.
#include <mutex>

#include "exec/queues/ref_objects_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/om_id.h"

namespace {

// Keeps one shared record for each distinct named object, so that callers that intern equal names
// and kinds get the same RefObj. RefObjIntern turns the refnum type into a kind, and InternLocked
// then finds an equal record or inserts a new one in the list for that kind. The lists own their
// records: RefObjDelete disposes one, RefObjRegistryShutdown the rest. gLock guards the lists,
// while gLockMaking guards only the making and destroying of gLock, so RefObjRegistryInit must
// have succeeded before RefObjLock is called.
struct RefObjList {
  int32 count;
  RefObj *records[1];
};
typedef RefObjList **RefObjListHandle;

// Indexed by kRefObjListGeneric and kRefObjListSession; an entry stays null until EnsureList makes
// it, so readers must allow for a null list.
RefObjListHandle gLists[2];
ThMutex *gLock;
std::mutex gLockMaking;  // the lock may be made on first use by any thread

constexpr int32 ListBytes(int32 records) { return int32(sizeof(int32)) + records * int32(sizeof(RefObj *)); }

MgErr EnsureList(int32 list) {
  if (gLists[list]) return kErrNone;
  gLists[list] = reinterpret_cast<RefObjListHandle>(DSNewHClr(size_t(ListBytes(1))));
  return gLists[list] ? kErrNone : kErrMemFull;
}

// Binary search by the list order: true and the position when an equal
// record is there, else false and the position where it belongs.
bool Search(RefObjListHandle list, const RefObj *key, int32 *position) {
  // The answer lies in low to high. With three records and a key that belongs between the first
  // two, middle is 1 and high becomes 1, then middle is 0 and low becomes 1: position 1.
  int32 low = 0, high = (*list)->count;
  while (low < high) {
    const int32 middle = low + (high - low) / 2;
    const int32 order = RefObjOrder(key, (*list)->records[middle]);
    if (order == 0) return *position = middle, true;
    if (order < 0)
      high = middle;
    else
      low = middle + 1;
  }
  *position = low;
  return false;
}

MgErr InsertAt(RefObjListHandle list, int32 position, RefObj *record) {
  const int32 count = (*list)->count;
  if (DSGetHandleSize(reinterpret_cast<UHandle>(list)) < ListBytes(count + 1)) {
    if (const MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(list), ListBytes(count + 1))) return err;
  }
  // Read only after the resize, which may move the block. Up to here nothing has changed, so a
  // failed resize leaves the list as it was.
  RefObj **records = (*list)->records;
  // Runs from the end down, so that each pointer is copied before its place is overwritten.
  for (int32 i = count; i > position; --i) records[i] = records[i - 1];
  records[position] = record;
  (*list)->count = count + 1;
  return kErrNone;
}

void RemoveAt(RefObjListHandle list, int32 position) {
  RefObj **records = (*list)->records;
  // The count drops first, so the last pass reads the old last record and nothing beyond it. The
  // block keeps its size, and a later InsertAt can use the room.
  const int32 count = --(*list)->count;
  for (int32 i = position; i < count; ++i) records[i] = records[i + 1];
}

// A linear search that compares addresses and never reads through the pointer it is given, unlike
// Search, which needs a whole record as its key.
int32 IndexByIdentity(RefObjListHandle list, const void *record) {
  if (!list) return -1;
  for (int32 i = 0; i < (*list)->count; ++i)
    if ((*list)->records[i] == record) return i;
  return -1;
}

int32 ListOfKind(int32 kind) { return kind == kRefObjKindGeneric ? kRefObjListGeneric : kRefObjListSession; }

// The record kind and class name that the refnum type asks for; false when
// the type is not a refnum kind that the registry holds.
bool KindOfType(const TypeDesc *type, int32 *kind, ConstPStr *className) {
  while (type && TDCode(type) == TypeCode::NamedType) type = TDNamedInner(type);
  if (!type || TDCode(type) != TypeCode::Refnum) return false;
  const uInt8 *id = RefnumTDOMId(type);
  const uInt16 refKind = OMIdKind(id);
  *className = nullptr;
  if (OMIdIsGenericKind(refKind)) {
    *kind = kRefObjKindGeneric;
    *className = OMIdGenClassName(id);
  } else if (refKind == kRefKindNamed14) {
    *kind = kRefObjKindSession14;
  } else if (refKind == kRefKindCom) {
    *kind = kRefObjKindSession15;
  } else {
    return false;
  }
  return true;
}

// The intern of RefObjIntern once the lock is held as the caller asked.
MgErr InternLocked(LStrHandle name, int32 kind, ConstPStr className, RefObj **out) {
  const int32 list = ListOfKind(kind);
  if (EnsureList(list) != kErrNone) return kErrMemFull;
  RefObj *candidate = nullptr;
  // The candidate serves as the search key and, when no equal record exists, becomes the record
  // itself. Otherwise it is disposed and the listed one is handed out.
  if (RefObjNewCandidate(name, kind, className, &candidate) != kErrNone) return kErrMemFull;
  int32 position = 0;
  RefObj *record = candidate;
  if (Search(gLists[list], candidate, &position)) {
    record = (*gLists[list])->records[position];
    RefObjDispose(candidate);
  } else if (InsertAt(gLists[list], position, candidate) != kErrNone) {
    RefObjDispose(candidate);
    return kErrMemFull;
  }
  // Each intern of a session record, new or found, adds a use; generic records are not counted
  // here.
  if (record->kind != kRefObjKindGeneric) RefObjUseIncrement(record);
  *out = record;
  return kErrNone;
}
}  // namespace

MgErr RefObjRegistryInit(void) {
  std::lock_guard<std::mutex> making(gLockMaking);
  if (gLock) return kErrNone;
  return ThMutexCreate(&gLock, "RefObj registry");
}

void RefObjLock(void) { ThMutexAcquire(gLock); }
void RefObjUnlock(void) { ThMutexRelease(gLock); }

MgErr RefObjIntern(LStrHandle name, RefObj **out, const TypeDesc *type, Bool32 allowEmpty, Bool32 takeLock) {
  if (out) *out = nullptr;
  // A missing or empty name is no error here: the caller gets kErrNone and a null record.
  if (!allowEmpty && (!name || !*name || LStrLen(*name) == 0)) return kErrNone;
  if (!out) return kErrArg;
  if (RefObjRegistryInit() != kErrNone) return kErrMemFull;
  int32 kind = 0;
  ConstPStr className = nullptr;
  if (!KindOfType(type, &kind, &className)) return 1;
  // Pass takeLock as false only when already holding the lock through RefObjLock.
  if (takeLock) RefObjLock();
  const MgErr err = InternLocked(name, kind, className, out);
  if (takeLock) RefObjUnlock();
  return err;
}

void RefObjDelete(RefObj *record) {
  if (!record) return;
  RefObjLock();
  RefObjListHandle list = gLists[ListOfKind(record->kind)];
  // Found by identity, so an equal record at another address is not removed in its place. A record
  // that is not listed is not disposed.
  const int32 position = IndexByIdentity(list, record);
  if (position >= 0) {
    RemoveAt(list, position);
    RefObjDispose(record);
  }
  RefObjUnlock();
}

Bool32 RefObjListIndexOf(const void *record, Bool32 takeLock, int32 *position) {
  if (takeLock) RefObjLock();
  int32 at = IndexByIdentity(gLists[kRefObjListSession], record);
  // The position does not tell which of the two lists it belongs to; it is -1 when neither holds
  // the record.
  if (at < 0) at = IndexByIdentity(gLists[kRefObjListGeneric], record);
  if (takeLock) RefObjUnlock();
  if (position) *position = at;
  return at >= 0;
}

RefObj *RefObjListAt(int32 position, int32 list) {
  RefObjLock();
  RefObjListHandle handle = gLists[list ? kRefObjListSession : kRefObjListGeneric];
  RefObj *record = nullptr;
  if (handle && position >= 0 && position < (*handle)->count) record = (*handle)->records[position];
  RefObjUnlock();
  if (!record) DWarn("Invalid position in list");
  return record;
}

int32 RefObjListCount(int32 list) {
  RefObjLock();
  RefObjListHandle handle = gLists[list ? kRefObjListSession : kRefObjListGeneric];
  const int32 count = handle ? (*handle)->count : 0;
  RefObjUnlock();
  return count;
}

void RefObjRegistryShutdown(void) {
  // This does not take gLock, which it destroys, so no other thread may still be using the
  // registry. Nulling the lists and gLock lets RefObjRegistryInit and EnsureList start afresh.
  std::lock_guard<std::mutex> making(gLockMaking);
  for (RefObjListHandle &list : gLists) {
    if (!list) continue;
    for (int32 i = (*list)->count - 1; i >= 0; --i) RefObjDispose((*list)->records[i]);
    DSDisposeHandle(reinterpret_cast<UHandle>(list));
    list = nullptr;
  }
  if (gLock) ThMutexDestroy(gLock);
  gLock = nullptr;
}
