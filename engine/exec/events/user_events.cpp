// User-event refnums (slots 741 and 742) and the generation of user events
// (slot 743 and the export PostZRUserEvent). The refnum holds one count on
// the UserEventType holder and every generated event still queued one
// more, so destroying the refnum leaves queued events readable. Nothing is
// copied or built while no queue is registered for any user event.
#include <new>

#include "exec/events/user_events_internal.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/event_oracle.h"
#include "zr/event_struct.h"
#include "zr/memory.h"
#include "zr/run_time_cleanup.h"
#include "zr/typed_data.h"
#include "zr/user_events.h"

namespace {

// The cleanup procedure: the refnum goes when its VI goes idle.
MgErr DestroyUserEventOnIdle(UPtr argument) {
  return DestroyUserEvent(uInt32(reinterpret_cast<uintptr_t>(argument)));
}

// The holder of a live refnum with one count taken for the caller: the
// lookup and the count happen under the lock that destroy takes around
// disposing the refnum, so the holder cannot be freed in between. 0, the
// jar's lookup error, or 2 for a null or dead holder.
MgErr RetainUserEventType(uInt32 refnum, UserEventType **holder) {
  *holder = nullptr;
  ThMutexLock hold(UserEventRights());
  UserEventType *found = nullptr;
  if (MgErr err = MCGetCookieInfo(UserEventJar(), refnum, &found)) return err;
  if (!found || !UserEventTypeTryRetain(found)) return kErrMemFull;
  *holder = found;
  return kErrNone;
}

// Copies the value and hands the event to the oracle; the caller's count
// on the holder is passed to the record (or dropped on failure).
MgErr Generate(uInt32 refnum, UserEventType *holder, const TypeDesc *td, const void *value) {
  const int32 size = DataSize(td);
  UPtr copy = DSNewPClr(size_t(size > 0 ? size : 1));
  if (!copy) {
    UserEventTypeRelease(holder);
    return kErrMemFull;
  }
  if (CopyData(td, value, copy) != kErrNone) {
    (void)DeflateData(td, copy, copy + size);
    (void)DSDisposePtr(copy);
    UserEventTypeRelease(holder);
    return kErrMemFull;
  }
  UserEventRec rec;
  InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone);
  rec.hdr.m_ref = int32(refnum);
  rec.data = copy;
  rec.utype = holder;  // the record owns the copy and this count from here on
  auto *holderOfRecord = new (std::nothrow) UserEvent(rec);
  if (!holderOfRecord) {
    FreeEventRecord(&rec);
    return kErrMemFull;
  }
  EventRef event = EventRef::Adopt(holderOfRecord);  // frees the record itself when it fails
  if (!event) return kErrMemFull;
  (void)EventOracle::DispatchEvent(event, 0, -1, 0);
  return kErrNone;
}

// Whether any queue is registered for any user event.
bool AnyUserEventRegistered() {
  return EventOracle::IsEventRegistered(0, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0);
}

}  // namespace

uInt32 CreateUserEvent(const int32 *tdOffset, const uInt8 *typeBase) {
  UserEventType *holder = NewUserEventType(typeBase + *tdOffset);
  if (!holder) return 0;
  const Cookie refnum = MCNewCookie(UserEventJar(), &holder);
  if (!refnum) {
    UserEventTypeRelease(holder);
    return 0;
  }
  (void)RTSetCleanupProc(DestroyUserEventOnIdle, reinterpret_cast<UPtr>(uintptr_t(refnum)), kCleanupOnVIFinish);
  return refnum;
}

MgErr DestroyUserEvent(uInt32 refnum) {
  UserEventType *holder = nullptr;
  MgErr err;
  {
    ThMutexLock hold(UserEventRights());
    err = MCDisposeCookie(UserEventJar(), refnum, &holder);
  }
  if (err != kErrNone) return err;
  // The refnum's clean-up goes with it: its cookie may be handed out again.
  (void)RTSetCleanupProc(DestroyUserEventOnIdle, reinterpret_cast<UPtr>(uintptr_t(refnum)), kCleanupRemove);
  if (holder) UserEventTypeRelease(holder);
  return err;
}

MgErr GenerateUserEvent(uInt32 refnum, const int32 *tdOffset, const uInt8 *typeBase, const void *value) {
  UserEventType *holder = nullptr;
  if (MgErr err = RetainUserEventType(refnum, &holder)) return err;
  if (!AnyUserEventRegistered()) {
    UserEventTypeRelease(holder);
    return kErrNone;
  }
  return Generate(refnum, holder, typeBase + *tdOffset, value);
}

MgErr PostZRUserEvent(uInt32 refnum, const void *value) {
  UserEventType *holder = nullptr;
  if (MgErr err = RetainUserEventType(refnum, &holder)) return err;
  if (!AnyUserEventRegistered()) {
    UserEventTypeRelease(holder);
    return kErrNone;
  }
  return Generate(refnum, holder, holder->td, value);
}
