// Factories of queues and notifiers: refnums (cookies of the factory's
// jar), the name map and the opening and closing of units.
#include <cstring>

#include "exec/queues/queues_internal.h"
#include "exec/queues/queues_lock.h"
#include "zr/data_compare.h"
#include "zr/debug.h"
#include "zr/except.h"
#include "zr/memory.h"
#include "zr/run_time_cleanup.h"
#include "zr/sorting.h"

namespace {
constexpr MgErr kErrNamedOfOtherType = 1094;
constexpr MgErr kErrNoSuchName = 1100;

// An empty key stands for "no name", whether the handle is null or the string is empty. The length
// is passed explicitly, so zero bytes inside a name count as part of it.
std::string NameKey(LStrHandle name) {
  if (!name || !*name || (*name)->cnt <= 0) return std::string();
  return std::string(reinterpret_cast<const char *>(LStrBuf(*name)), size_t((*name)->cnt));
}

// A name's refnum list is an int32 count followed, from byte 4, by pointer-sized entries that
// carry the cookie as their value. With 8-byte pointers entry 2 starts at byte 20.
int32 ListCount(UHandle list) { return *reinterpret_cast<int32 *>(*list); }
int32 ListCookie(UHandle list, int32 index) { return int32(uintptr_t(reinterpret_cast<void **>(*list + 4)[index])); }

// Resizes the caller's handle or makes a new one; a null name gives an empty string. *out is
// written only once the size has been obtained.
MgErr CopyName(LStrHandle name, LStrHandle *out) {
  const int32 length = name && *name ? (*name)->cnt : 0;
  UHandle h = reinterpret_cast<UHandle>(*out);
  if (MgErr err = DSSetHandleSizeOrNew(&h, length + int32(sizeof(int32)))) return err;
  *out = reinterpret_cast<LStrHandle>(h);
  (**out)->cnt = length;
  if (length) std::memcpy(LStrBuf(**out), LStrBuf(*name), size_t(length));
  return kErrNone;
}
}  // namespace

MechFactory::MechFactory(uInt32 *counter) : counter_(counter) {
  jar_ = MCNewJar();
  if (!jar_) ZR_THROW(kErrMemFull, "Failed create main jar1 in MechFactory");
  if (MgErr err = ThMutexCreate(&mainMutex_, "MechFactory main")) {
    // The destructor does not run for an object whose constructor raises, so the jar is released
    // by hand.
    MCDisposeJar(jar_);
    ZR_THROW(err, "Failed mutex create in constructor in MechFactory");
  }
}

MechFactory::~MechFactory() {
  UHandle cookies = nullptr;
  // Closes the refnums still open, one by one, so that each unit goes with its last refnum. Close
  // takes mainMutex_ itself and looks into the jar, so the loop runs without the lock and before
  // the jar is disposed of.
  if (MCGetCookieList(jar_, &cookies) == kErrNone && cookies) {
    const int32 count = *reinterpret_cast<int32 *>(*cookies);
    for (int32 i = 0; i < count; ++i) {
      const int32 cookie = reinterpret_cast<int32 *>(*cookies)[1 + i];
      (void)Close(cookie, false, nullptr, nullptr, nullptr, nullptr);
    }
  }
  if (cookies) AZDisposeHandle(cookies);
  MCDisposeJar(jar_);
  {
    ThMutexLock hold(mainMutex_);
    for (auto &entry : names_) AZDisposeHandle(entry.second);
    names_.clear();
  }
  ThMutexDestroy(mainMutex_);
}

// Retiring waits until no HeldUnit has the unit in its slot. Call this without the unit's mutex:
// an operation that holds the unit may be waiting for that mutex and gives up its slot only when
// it ends.
void MechFactory::DestroyUnit(MechUnit *unit) {
  UnitHazardsRetire(unit);
  delete unit;
}

MgErr MechFactory::Open(LStrHandle *name, const TypeDesc *td, bool create, uInt8 *created, int32 *refnum,
                        MechCleanupProc cleanup, int32 maximum, bool lossy) {
  if (!refnum) return kErrArg;
  *refnum = 0;
  if (created) *created = 0;
  MgErr err;
  {
    ThMutexLock hold(mainMutex_);
    // OpenLocked, the unit's constructor and the map can raise; the guard turns this into an error
    // code, and the outputs are cleared again below.
    err = ZRCallGuarded([&] { return OpenLocked(name, td, create, created, refnum, maximum, lossy); });
  }
  if (err) {
    *refnum = 0;
    if (created) *created = 0;
    return err;
  }
  // Registered only for a refnum that was really opened; Close takes the registration back when
  // given the cleanup procedure.
  if (cleanup) (void)RTSetCleanupProc(cleanup, reinterpret_cast<UPtr>(uintptr_t(*refnum)), kCleanupOnVIFinish);
  return kErrNone;
}

MgErr MechFactory::OpenLocked(LStrHandle *name, const TypeDesc *td, bool create, uInt8 *created, int32 *refnum,
                              int32 maximum, bool lossy) {
  if (!td) return kErrArg;
  const std::string key = NameKey(name ? *name : nullptr);
  auto found = key.empty() ? names_.end() : names_.find(key);
  // A name in use gives another refnum for the same unit, whatever create says; maximum and lossy
  // are not compared with the unit's. Without a name nothing is ever shared, and create false ends
  // in kErrNoSuchName.
  if (found != names_.end() && ListCount(found->second) > 0) {
    UHandle list = found->second;
    HeldUnit unit(this, ListCookie(list, 0));
    if (!unit) return kErrArg;
    if (unit->destroyed) return kErrArg;
    if (CompareTD(td, unit->buffer.ElementTD()) != 0) return kErrNamedOfOtherType;
    ThMutexLock unitHold(unit->mutex);
    MechUnit *shared = unit.Get();
    const Cookie cookie = MCNewCookie(jar_, &shared);
    if (!cookie) return kErrMemFull;
    // The cookie, the list entry and the refnums count must agree: the cookie is taken back if the
    // list cannot grow, and the count rises only when both exist.
    if (MgErr err = HObjListInsert(list, reinterpret_cast<void *>(uintptr_t(cookie)), ListCount(list))) {
      (void)MCDisposeCookie(jar_, cookie, nullptr);
      return err;
    }
    ++unit->refnums;
    *refnum = int32(cookie);
    return kErrNone;
  }
  if (!create) return kErrNoSuchName;
  // A new unit starts with refnums at 1, which stands for the cookie made next.
  MechUnit *unit = MakeUnit(name ? *name : nullptr, 1, maximum, td, lossy);
  const Cookie cookie = MCNewCookie(jar_, &unit);
  if (!cookie) {
    // No refnum has led to this unit yet, so it can be deleted without waiting for holders.
    delete unit;
    ZR_THROW(kErrMemFull, "Failed create cookie1 in MechFactory");
  }
  if (unit->name) {
    UHandle list = AZNewHClr(sizeof(int32));
    MgErr err = list ? HObjListInsert(list, reinterpret_cast<void *>(uintptr_t(cookie)), 0) : kErrMemFull;
    if (err) {
      if (list) AZDisposeHandle(list);
      (void)MCDisposeCookie(jar_, cookie, nullptr);
      DestroyUnit(unit);  // an operation given a refnum that was never handed out may hold it
      if (!list) ZR_THROW(kErrMemFull, "Failed create refnumlist in MechFactory");
      ZR_THROW(err, "Failed to insert refnum into name list");
    }
    // An entry whose list has run empty did not count as a match above; its list is replaced here.
    if (found != names_.end()) {
      AZDisposeHandle(found->second);
      found->second = list;
    } else {
      names_[key] = list;
    }
  }
  if (created) *created = 1;
  *refnum = int32(cookie);
  return kErrNone;
}

MgErr MechFactory::Close(int32 refnum, bool force, const TypeDesc *td, void *output, LStrHandle *nameOut,
                         MechCleanupProc cleanup) {
  ThMutexLock hold(mainMutex_);
  MechUnit *unit = nullptr;
  // Taking the cookie out first stops new lookups of this refnum and makes a second close of it
  // fail with kErrArg.
  if (!refnum || MCDisposeCookie(jar_, Cookie(refnum), &unit) != kErrNone || !unit) return kErrArg;
  std::string key = NameKey(unit->name);
  auto found = key.empty() ? names_.end() : names_.find(key);
  if (unit->name) {
    if (found == names_.end()) {
      DWarn("Name not inserted into map correctly. Linked to wrong copy of nameHP in buildmech?");
    } else if (force) {
      // A forced close takes every refnum of the name out of the jar. The count is already 0 when
      // it is tested below, so the unit is destroyed however many refnums it had.
      unit->refnums = 0;
      while (ListCount(found->second) > 0) {
        const int32 other = int32(uintptr_t(HObjListDelete(found->second, 0)));
        if (other != refnum) (void)MCDisposeCookie(jar_, Cookie(other), nullptr);
      }
    } else {
      HObjListSearchDelete(found->second, reinterpret_cast<void *>(uintptr_t(refnum)));
    }
  } else if (force) {
    unit->refnums = 0;
  }

  MgErr readErr = kErrNone, nameErr = kErrNone;
  bool destroy;
  {
    ThMutexLock unitHold(unit->mutex);
    if (cleanup) (void)RTSetCleanupProc(cleanup, reinterpret_cast<UPtr>(uintptr_t(refnum)), kCleanupRemove);
    if (nameOut) nameErr = CopyName(unit->name, nameOut);
    // With three refnums a plain close leaves 2 and the unit lives on; only the close that reaches
    // 0 destroys it.
    if (unit->refnums > 0) --unit->refnums;
    destroy = unit->refnums == 0;
    if (!destroy) {
      // Other refnums still use the unit, so the output gets a copy and the contents stay.
      if (output) readErr = unit->ReadOut(td, output, true);
      unit->removeWaiters.WakeAll(kRelaunchReleased, refnum, 1);
      unit->insertWaiters.WakeAll(kRelaunchReleased, refnum, 1);
    } else {
      // The name goes while the main mutex is held, so the next Open of it finds no entry and
      // makes a new unit.
      if (found != names_.end()) {
        AZDisposeHandle(found->second);
        names_.erase(found);
      }
      readErr = unit->ReadOut(td, output, false);
      // An operation that found the unit earlier and is waiting for its mutex learns from this
      // flag that the unit is closed. The values are read out before it is set.
      unit->destroyed = 1;
      unit->removeWaiters.SetClosingStatus(refnum);
      unit->insertWaiters.SetClosingStatus(refnum);
      unit->removeWaiters.WakeAll(kRelaunchReleased, refnum, 0);
      unit->insertWaiters.WakeAll(kRelaunchReleased, refnum, 0);
    }
  }
  // The unit's mutex has been released by now, as DestroyUnit requires.
  if (destroy) DestroyUnit(unit);
  // Either error concerns the outputs only: the refnum is closed all the same. A read error hides
  // a name error.
  if (readErr) return readErr;
  return nameErr;
}
