// Reference-object records: building a candidate for the registry, the
// order of the registry's lists, disposal, the naming rules and the use
// count of session records.
#include "exec/queues/ref_objects_internal.h"

#include <cstring>

#include "zr/data_copy.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
// Creates, orders and frees the records that the registry keeps. A record's kind decides its
// layout: generic ones carry a class name, the others a use count with two mutexes. Construction
// and disposal lean on each other, as a half-built candidate is handed to RefObjDispose, which
// relies on the cleared allocation to see what was never created.
constexpr char kUnnamedPrefix[] = "_unnamedTask<";
}  // namespace

bool RefObjNameIsUnnamed(LStrHandle name) {
  if (!name || !*name || LStrLen(*name) == 0) return true;
  // The terminating zero is left out: the array has 14 bytes, the prefix 13. A name of exactly
  // those 13 characters counts as unnamed too.
  const int32 prefix = int32(sizeof kUnnamedPrefix) - 1;
  return LStrLen(*name) >= prefix && std::memcmp(LStrBuf(*name), kUnnamedPrefix, size_t(prefix)) == 0;
}

int32 RefObjOrder(const RefObj *a, const RefObj *b) {
  // Case is ignored at first, so "Abc" and "abc" go on to the tests below: two session15 records
  // are then told apart by case, two generic ones by class name.
  if (const int32 names = LStrHandleCaseCmp(a->name, b->name)) return names;
  if (a->kind == kRefObjKindGeneric && b->kind == kRefObjKindGeneric)
    return LStrHandleCaseCmp(reinterpret_cast<const RefObjGeneric *>(a)->className,
                             reinterpret_cast<const RefObjGeneric *>(b)->className);
  if (a->kind == kRefObjKindSession15 && b->kind == kRefObjKindSession15) return LStrHandleCmp(a->name, b->name);
  // Reached with equal names; two records of one remaining kind compare as equal.
  return a->kind - b->kind;
}

MgErr RefObjNewCandidate(LStrHandle name, int32 kind, ConstPStr className, RefObj **out) {
  *out = nullptr;
  const size_t size = kind == kRefObjKindGeneric ? sizeof(RefObjGeneric) : sizeof(RefObj);
  auto *record = reinterpret_cast<RefObj *>(DSNewPClr(size));
  if (!record) return kErrMemFull;
  // Set before anything can fail, because RefObjDispose picks the fields to free by it.
  record->kind = kind;
  MgErr err = CopyString(name, &record->name);
  if (kind == kRefObjKindGeneric) {
    auto *generic = reinterpret_cast<RefObjGeneric *>(record);
    // The class name is a Pascal string whose first byte is its length. A null pointer or a length
    // above 252 gives an empty class name, not an error.
    const int32 classLength = className && className[0] <= 252 ? className[0] : 0;
    if (err == kErrNone) {
      generic->className = reinterpret_cast<LStrHandle>(DSNewHClr(size_t(4 + classLength)));
      if (!generic->className) {
        err = kErrMemFull;
      } else {
        (*generic->className)->cnt = classLength;
        if (classLength) std::memcpy(LStrBuf(*generic->className), className + 1, size_t(classLength));
      }
    }
  } else {
    record->useCount = 1;
    if (err == kErrNone) err = ThMutexCreate(&record->useMutex, "RefObj use count");
    if (err == kErrNone) err = ThMutexCreate(&record->secondMutex, "RefObj session");
  }
  if (err != kErrNone) {
    RefObjDispose(record);
    // Whatever step failed, the caller sees kErrMemFull, and the output stays null.
    return kErrMemFull;
  }
  *out = record;
  return kErrNone;
}

void RefObjDispose(RefObj *record) {
  if (!record) return;
  if (record->kind == kRefObjKindGeneric) {
    auto *generic = reinterpret_cast<RefObjGeneric *>(record);
    DSDisposePtr(generic->data);
    DSDisposeHandle(reinterpret_cast<UHandle>(generic->className));
    DSDisposePtr(generic->owned);
    DSDisposeHandle(generic->ownedHandle);
  } else {
    // The session block is the instrument-session manager's to close; this
    // engine has no such manager, so nothing ever fills the field.
    if (record->useMutex) ThMutexDestroy(record->useMutex);
    if (record->secondMutex) ThMutexDestroy(record->secondMutex);
    DSDisposeHandle(record->owned);
  }
  DSDisposeHandle(reinterpret_cast<UHandle>(record->name));
  DSDisposePtr(reinterpret_cast<UPtr>(record));
}

RefObj *RefObjRootOf(RefObj *record) {
  while (record && record->kind != kRefObjKindGeneric && record->link) record = record->link;
  return record;
}

int32 RefObjUseIncrement(RefObj *record) {
  // RefObjNewCandidate creates this mutex only for kinds other than generic, so the use count
  // calls are for those records.
  ThMutexLock lock(record->useMutex);
  return ++record->useCount;
}

int32 RefObjUseDecrement(RefObj *record) {
  ThMutexLock lock(record->useMutex);
  // The count stops at 0: from 1 a call returns 0, and a further call returns 0 again.
  if (record->useCount > 0) --record->useCount;
  return record->useCount;
}
