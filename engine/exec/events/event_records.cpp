// Event records: their construction, what each kind frees and duplicates,
// the header in the debug log, the counted data type of user events and
// the built-in cluster type of each flat kind.
#include <cstddef>
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/event_records.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/time.h"
#include "zr/typed_data.h"

namespace {
// Records are packed: their handle fields are read and written through
// memcpy, never bound to references.
LStrHandle LoadHandle(const void *field) {
  // The bytes go through a local because a packed field may sit at an address not aligned for a
  // handle.
  LStrHandle h;
  std::memcpy(&h, field, sizeof h);
  return h;
}
void StoreHandle(void *field, LStrHandle h) { std::memcpy(field, &h, sizeof h); }

// The field is nulled after disposal, so freeing the same record again finds nothing to dispose. A
// null handle is accepted.
void FreeHandle(void *field) {
  if (LStrHandle h = LoadHandle(field)) (void)DSDisposeHandle(reinterpret_cast<UHandle>(h));
  StoreHandle(field, nullptr);
}

// Replaces the handle by a copy of it (null when none can be made).
bool CopyHandle(void *field) {
  // The old handle is not disposed: it still belongs to the record this one was copied from byte
  // for byte. On failure the field becomes null, so a later free cannot reach that other record's
  // handle. A null field counts as copied.
  LStrHandle h = LoadHandle(field);
  if (!h) return true;
  UHandle copy = nullptr;
  const bool ok = DSCopyHandle(&copy, reinterpret_cast<UHandle>(h)) == kErrNone;
  StoreHandle(field, ok ? reinterpret_cast<LStrHandle>(copy) : nullptr);
  return ok;
}

// Gives the address as an untyped pointer, so that no typed pointer or reference to a packed
// handle field is formed.
template <typename R>
void *Field(R *r, size_t offset) {
  return reinterpret_cast<uInt8 *>(r) + offset;
}

// A value block and its inner handles; the field is left null.
void ReleaseValue(const TypeDesc *td, UPtr &value) {
  DisposeValueCopy(td, value);
  value = nullptr;
}

// Null comes back both for a null td and when memory runs out, so callers that must tell the two
// apart test td themselves. The copy is a single block of TDSize bytes.
TypeDesc *CopyTD(const TypeDesc *td) {
  if (!td) return nullptr;
  auto *copy = reinterpret_cast<TypeDesc *>(DSNewPtr(size_t(TDSize(td))));
  if (copy) std::memcpy(copy, td, size_t(TDSize(td)));
  return copy;
}

void FreeTD(TypeDesc *&td) {
  if (td) (void)DSDisposePtr(reinterpret_cast<UPtr>(td));
  td = nullptr;
}

// Two handles; on failure neither copy is kept.
MgErr CopyTwo(void *a, void *b) {
  if (!CopyHandle(a)) {
    StoreHandle(b, nullptr);
    return kErrMemFull;
  }
  // CopyHandle has already nulled b here, so freeing the copy in a leaves both fields null.
  if (!CopyHandle(b)) {
    FreeHandle(a);
    return kErrMemFull;
  }
  return kErrNone;
}

}  // namespace

// Spreads single bits of word into bytes of 0 or 1. With firstBit 8, the word 0x22 (bits 1 and 5)
// gives {0, 1} and {1, 0, 0, 0, 0}. firstBit must lie in 0 to 31 for the shift to be defined.
EvModifiers EvModifiersFrom(uInt32 word, int32 firstBit) {
  auto bit = [word](int32 b) { return uInt8((word >> b) & 1); };
  return EvModifiers{{bit(firstBit), bit(5)}, {bit(1), bit(4), bit(6), bit(3), bit(0)}};
}

void InitEventRec(EventRec *rec, ObjHeap heap, int32 control, int32 source, uInt32 type, int32 level) {
  // Clearing comes first, so header fields not set below, such as m_callback and m_cbarg, start as
  // zero. The level ends up in m_flags.
  std::memset(rec, 0, sizeof *rec);
  rec->m_heap = heap;
  rec->m_ddo = control;
  rec->m_time = MilliSecs();
  rec->m_eSource = source;
  rec->m_eType = type;
  rec->m_flags = level;
}

void AbstractEvent::LogHeader() {
  const EventRec *r = Record();
  DPrintf("\t\t\t\tm_heap = 0x%lx", (unsigned long)uintptr_t(r->m_heap));
  DPrintf("\t\t\t\tm_ddo = 0x%lx", (unsigned long)r->m_ddo);
  DPrintf("\t\t\t\tm_viRefC = 0x%lx", (unsigned long)r->m_viRefC);
  DPrintf("\t\t\t\tm_flags = 0x%lx", (unsigned long)r->m_flags);
  DPrintf("\t\t\t\tm_callback = 0x%lx", (unsigned long)uintptr_t(r->m_callback));
  DPrintf("\t\t\t\tm_cbarg = 0x%lx", (unsigned long)uintptr_t(r->m_cbarg));
  DPrintf("\t\t\t\tm_eSource = %d", int(r->m_eSource));
  DPrintf("\t\t\t\tm_eType = 0x%lx", (unsigned long)r->m_eType);
  DPrintf("\t\t\t\tm_ref = 0x%lx", (unsigned long)r->m_ref);
}

// ---- what the kinds own

void FreeEventRecord(ValueChangeEventRec *r) {
  // Both values go before the descriptor, because disposing of them needs td to find their inner
  // handles.
  ReleaseValue(r->td, r->oldValue);
  ReleaseValue(r->td, r->newValue);
  FreeTD(r->td);
}
void FreeEventRecord(MenuSelectionEventRec *r) {
  FreeHandle(Field(r, offsetof(MenuSelectionEventRec, itemTag)));
  FreeHandle(Field(r, offsetof(MenuSelectionEventRec, itemPath)));
}
void FreeEventRecord(TreeItemEventRec *r) { FreeHandle(Field(r, offsetof(TreeItemEventRec, itemTag))); }
void FreeEventRecord(TreeDropEventRec *r) {
  FreeHandle(Field(r, offsetof(TreeDropEventRec, text1)));
  FreeHandle(Field(r, offsetof(TreeDropEventRec, text2)));
}
// The handles to free sit in the embedded drop record, so its overload does the work; duplication
// delegates likewise.
void FreeEventRecord(TreeDragEventRec *r) { FreeEventRecord(&r->drop); }
void FreeEventRecord(TreeClickEventRec *r) { FreeHandle(Field(r, offsetof(TreeClickEventRec, itemTag))); }
void FreeEventRecord(StringEventRec *r) { FreeHandle(Field(r, offsetof(StringEventRec, text))); }
void FreeEventRecord(PathEventRec *r) {
  (void)FDestroyPath(&r->path);
}
void FreeEventRecord(UserEventRec *r) {
  // The data must go before the release, which may delete the type and the descriptor that
  // describes them.
  if (r->utype) ReleaseValue(r->utype->td, r->data);
  UserEventTypeRelease(r->utype);
  r->utype = nullptr;
}
// Only the data are released; td is left in place.
void FreeEventRecord(RefnumClassEventRec *r) { ReleaseValue(r->td, r->data); }

// Expects a bytewise copy whose pointers still belong to the source record, and replaces them with
// its own. The values are copied by the source's td, which stays valid even if CopyTD fails.
MgErr DuplicateEventRecord(ValueChangeEventRec *r) {
  const TypeDesc *td = r->td;
  r->td = CopyTD(td);
  r->oldValue = NewValueCopy(td, r->oldValue);
  r->newValue = NewValueCopy(td, r->newValue);
  if (td && (!r->td || !r->oldValue || !r->newValue)) {
    FreeEventRecord(r);
    return kErrMemFull;
  }
  return kErrNone;
}
MgErr DuplicateEventRecord(MenuSelectionEventRec *r) {
  return CopyTwo(Field(r, offsetof(MenuSelectionEventRec, itemTag)), Field(r, offsetof(MenuSelectionEventRec, itemPath)));
}
MgErr DuplicateEventRecord(TreeItemEventRec *r) {
  return CopyHandle(Field(r, offsetof(TreeItemEventRec, itemTag))) ? kErrNone : kErrMemFull;
}
MgErr DuplicateEventRecord(TreeDropEventRec *r) {
  return CopyTwo(Field(r, offsetof(TreeDropEventRec, text1)), Field(r, offsetof(TreeDropEventRec, text2)));
}
MgErr DuplicateEventRecord(TreeDragEventRec *r) { return DuplicateEventRecord(&r->drop); }
MgErr DuplicateEventRecord(TreeClickEventRec *r) {
  return CopyHandle(Field(r, offsetof(TreeClickEventRec, itemTag))) ? kErrNone : kErrMemFull;
}
MgErr DuplicateEventRecord(StringEventRec *r) {
  return CopyHandle(Field(r, offsetof(StringEventRec, text))) ? kErrNone : kErrMemFull;
}
MgErr DuplicateEventRecord(PathEventRec *r) {
  if (!r->path) return kErrNone;
  if (FPathToPath(&r->path) != kErrNone) {
    // The source record still owns the path, so it is dropped here without being destroyed.
    r->path = nullptr;
    return kErrMemFull;
  }
  return kErrNone;
}
MgErr DuplicateEventRecord(UserEventRec *r) {
  UserEventType *t = r->utype;
  // Cleared before the retain, so that a failed duplicate holds no reference it would later
  // release.
  r->utype = nullptr;
  if (!t || !UserEventTypeTryRetain(t)) {
    r->data = nullptr;
    return kErrMemFull;
  }
  r->utype = t;
  r->data = NewValueCopy(t->td, r->data);
  if (!r->data) {
    // Gives back the reference just taken; data is already null at this point.
    UserEventTypeRelease(t);
    r->utype = nullptr;
    return kErrMemFull;
  }
  return kErrNone;
}

// ---- user-event data types

UserEventType *NewUserEventType(const TypeDesc *td) {
  if (!td) return nullptr;
  // The count starts at 1, which is the caller's reference, to be given up with
  // UserEventTypeRelease. The type keeps its own copy of td.
  auto *t = new (std::nothrow) UserEventType{{1}, CopyTD(td)};
  if (t && !t->td) {
    delete t;
    return nullptr;
  }
  return t;
}

// Adds a reference only while the count is above zero, so a type on its way to deletion is not
// revived: 1 becomes 2, but 0 stays 0 and gives false. A failed exchange reloads count, and the
// loop tests it again.
bool UserEventTypeTryRetain(UserEventType *t) {
  if (!t) return false;
  int32 count = t->count.load(std::memory_order_relaxed);
  while (count > 0) {
    if (t->count.compare_exchange_weak(count, count + 1, std::memory_order_acquire)) return true;
  }
  return false;
}

void UserEventTypeRelease(UserEventType *t) {
  // fetch_sub returns the count before the subtraction, so 1 marks the last holder, which alone
  // goes on to delete. The acquire-release order makes the other holders' earlier writes visible
  // before that.
  if (!t || t->count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  FreeTD(t->td);
  delete t;
}

const TypeDesc *EventRecordTD(EventRecordKind kind) {
  // Kind 16 gets null although it lies inside the range; callers must be ready for a null
  // descriptor.
  if (kind < kEvRecHeaderOnly || kind > kEvRecPath || kind == 16) return nullptr;
  return EventDataTD(kind);
}
