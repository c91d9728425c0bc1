// Registration refnums of dynamic event registration: getting one (slot
// 737), moving an event structure's watch between them (slot 738),
// destroying one (slot 739) and registering or unregistering its entries
// (slot 740). A refnum owns its queue, the private copies of the values it
// registered and of their type descriptors.
//
// The registration handle carries, after its entries, one byte per entry
// that records which descriptors are private copies: the compiled code
// stores addresses of its own descriptors and values in the entries, and
// only the copies made here may be disposed here.
#include <cstring>

#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/event_oracle.h"
#include "zr/event_struct.h"
#include "zr/memory.h"
#include "zr/run_time_cleanup.h"
#include "zr/typed_data.h"

namespace {
enum : uInt8 {
  kOwnsValueCopy = 0x1,     // word 4 and the values registered are private copies
  kOwnsCallbackCopy = 0x2,  // word 8 and the callback data are private copies
};

int32 HandleBytes(int32 count) { return kRegistrationInfoHeader + count * int32(sizeof(RegistrationEntry)) + count; }

uInt8 *OwnershipBytes(RegistrationInfoHandle h) {
  return reinterpret_cast<uInt8 *>(*h) + kRegistrationInfoHeader + (*h)->count * int32(sizeof(RegistrationEntry));
}

// A copy of a descriptor in a new pointer (its length is its first word).
TypeDesc *CopyTypeDesc(const TypeDesc *td) {
  UPtr copy = DSNewPtr(size_t(TDSize(td)));
  if (copy) std::memcpy(copy, td, size_t(TDSize(td)));
  return copy;
}

MgErr DestroyRegistrationOnIdle(UPtr argument) {
  return DestroyRegistrationRefnum(uInt32(reinterpret_cast<uintptr_t>(argument)), 1);
}

MgErr RegisterSources(int32 queueId, const RegistrationEntry &e, const void *value, int32 doRegister) {
  return DynEventRegister(queueId, e.source, e.type, e.level, e.options, e.td, value, doRegister, e.callbackVI,
                          e.callbackWord, 0, nullptr);
}

// One entry of slot 740: the previous value's sources go, then the
// value's are registered (or unregistered). 0, 2 for a failed copy or a
// missing value, or the registration's error.
MgErr RegisterEntry(int32 queueId, RegistrationEntry &e, uInt8 &owns, int32 doRegister) {
  MgErr first = kErrNone;
  const UPtr previous = e.prevValue;
  if (previous) {
    if (!e.td && previous == e.value) return kErrNone;
    (void)RegisterSources(queueId, e, previous, 0);
    if ((owns & kOwnsValueCopy) && previous != e.value) {
      DisposeValueCopy(e.td, previous);
      e.prevValue = nullptr;
    }
  }
  if (doRegister) {
    if (e.td && !previous && !e.value) return kErrMemFull;
    if (e.td && e.value && e.value != previous) {
      if (!(owns & kOwnsValueCopy)) {
        TypeDesc *td = CopyTypeDesc(e.td);
        if (!td) return kErrMemFull;
        e.td = td;
        owns |= kOwnsValueCopy;
      }
      UPtr copy = NewValueCopy(e.td, e.value);
      if (!copy) return kErrMemFull;
      e.value = copy;
    }
    if (e.callbackTD && e.callbackData && !e.prevCallbackData && !(owns & kOwnsCallbackCopy)) {
      TypeDesc *td = CopyTypeDesc(e.callbackTD);
      UPtr copy = td ? NewValueCopy(td, e.callbackData) : nullptr;
      if (!copy) {
        (void)DSDisposePtr(td);
        return kErrMemFull;
      }
      e.callbackTD = td;
      e.callbackData = copy;
      owns |= kOwnsCallbackCopy;
    }
  }
  if (!e.value) return first;
  first = RegisterSources(queueId, e, e.value, doRegister);
  if (first != kErrNone && doRegister && !e.td) e.value = nullptr;
  return first;
}

}  // namespace

RegistrationInfoHandle GetRegistrationRefnum(int32 count, int32 creationFlag, uInt32 *refnum) {
  CookieJar jar = RegistrationRefnumJar();
  RegistrationInfoHandle h = nullptr;
  if (*refnum) {
    if (MCGetCookieInfo(jar, *refnum, &h) != kErrNone || !h) {
      *refnum = 0;
    } else if (creationFlag) {
      (void)DestroyRegistrationRefnum(*refnum, 0);
      *refnum = 0;
    }
  }
  if (*refnum) return (*h)->count == count ? h : nullptr;
  if (count < 0) return nullptr;
  int32 queueId = 0;
  if (EventOracle::CreateQueue(&queueId, 0, creationFlag) != kErrNone) return nullptr;
  h = reinterpret_cast<RegistrationInfoHandle>(DSNewHClr(size_t(HandleBytes(count))));
  if (!h) {
    EventOracle::DestroyQueue(queueId, 1);
    return nullptr;
  }
  const Cookie cookie = MCNewCookie(jar, &h);
  if (!cookie) {
    (void)DSDisposeHandle(reinterpret_cast<UHandle>(h));
    EventOracle::DestroyQueue(queueId, 1);
    return nullptr;
  }
  (*h)->queueId = queueId;
  (*h)->creationFlag = creationFlag;
  (*h)->count = count;
  (void)RTSetCleanupProc(DestroyRegistrationOnIdle, reinterpret_cast<UPtr>(uintptr_t(cookie)), kCleanupOnVIFinish);
  *refnum = cookie;
  return h;
}

int32 UpdateWatchedRefnums(int32 count, uInt32 *previous, const uInt32 *current, Occurrence occurrence) {
  if (count <= 0) return count;
  CookieJar jar = RegistrationRefnumJar();
  for (int32 i = 0; i < count; ++i) {
    if (previous[i] == current[i]) continue;
    RegistrationInfoHandle h = nullptr;
    if (previous[i] && MCGetCookieInfo(jar, previous[i], &h) == kErrNone && h)
      (void)EventOracle::UnobserveQueue((*h)->queueId, occurrence);
    h = nullptr;
    const bool live = current[i] && MCGetCookieInfo(jar, current[i], &h) == kErrNone && h;
    if (live) (void)EventOracle::ObserveQueue((*h)->queueId, occurrence);
    previous[i] = live ? current[i] : 0;
  }
  return 0;
}

MgErr DestroyRegistrationRefnum(uInt32 refnum, int32 force) {
  CookieJar jar = RegistrationRefnumJar();
  RegistrationInfoHandle h = nullptr;
  if (MCGetCookieInfo(jar, refnum, &h) == kErrNone && h) {
    (void)RegisterRegistrationEntries(h, 0);
    EventOracle::DestroyQueue((*h)->queueId, force);
    const uInt8 *owns = OwnershipBytes(h);
    for (int32 i = 0; i < (*h)->count; ++i) {
      RegistrationEntry &e = (*h)->entries[i];
      if (owns[i] & kOwnsValueCopy) {
        if (e.prevValue != e.value) DisposeValueCopy(e.td, e.prevValue);
        DisposeValueCopy(e.td, e.value);
        (void)DSDisposePtr(e.td);
      }
      if (owns[i] & kOwnsCallbackCopy) {
        DisposeValueCopy(e.callbackTD, e.callbackData);
        (void)DSDisposePtr(e.callbackTD);
      }
    }
    (void)DSDisposeHandle(reinterpret_cast<UHandle>(h));
    // The refnum's clean-up goes with it: its cookie may be handed out again.
    (void)RTSetCleanupProc(DestroyRegistrationOnIdle, reinterpret_cast<UPtr>(uintptr_t(refnum)), kCleanupRemove);
  }
  return MCDisposeCookie(jar, refnum, nullptr);
}

MgErr RegisterRegistrationEntries(RegistrationInfoHandle h, int32 doRegister) {
  if (!h || !*h) return kErrObjRefInvalid;
  const int32 queueId = (*h)->queueId;
  if (queueId < 1 || queueId >= EventOracle::QueueCount()) return kErrObjRefInvalid;
  EventOracle::BeginDynamicRegistration();
  MgErr first = kErrNone;
  for (int32 i = 0; i < (*h)->count; ++i) {
    const MgErr err = RegisterEntry(queueId, (*h)->entries[i], OwnershipBytes(h)[i], doRegister);
    if (first == kErrNone) first = err;
    if (err == kErrMemFull) break;
  }
  EventOracle::EndDynamicRegistration();
  return first;
}
