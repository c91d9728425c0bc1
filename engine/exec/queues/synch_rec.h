// Synchronisation records: the ordered list of the relaunch records that
// wait on one queue or notifier, and the operations that wake them. Waking
// a waiter fires its relaunch record (status, data, reasons), cancels its
// time-out and puts its queue element straight back on a run queue.
//
// Each registration keeps the generation of the wait that made it. A wait
// on many notifiers that one of them ended stays listed on the others; once
// its record has moved on to a later wait, such a registration is stale:
// the wake operations drop it without firing the record, so a later wait
// of the record never receives what was meant for the earlier one.
//
// Every record is on one list of all records, so that a relaunch record
// being disposed can be taken off every waiter list it is still on
// (ForgetWaiter): a wait on many notifiers leaves its registrations on
// those that did not end it, and a wake must never read a freed record.
//
// Locks: the record's mutex is taken after the unit's and before a
// relaunch record's; a woken element is scheduled once the relaunch
// record's mutex is released, while the record's mutex is still held,
// except by the transfers' wakes (WakeWithData, WakeWithStatus), whose
// callers schedule it once every lock is released (PendingRelaunches). The
// wake operations answer an empty list without the mutex: the callers
// change the list under a lock of their own (a unit's mutex), so a waiter
// registering at the same moment is one the wake would have missed
// anyway.
#pragma once

#include "exec/queues/pending_relaunches.h"
#include "zr/relaunch.h"
#include "zr/type_desc.h"
#include "zr/types.h"

class SynchRec {
 public:
  // Raises ZRExcept: 2 "Failed AZNewHandle in SynchRec", or the mutex's
  // error with "Failed ThMutexCreate in SynchRec".
  SynchRec();
  // Wakes every waiter left with reason 1 and the closing status.
  ~SynchRec();
  SynchRec(const SynchRec &) = delete;
  SynchRec &operator=(const SynchRec &) = delete;

  // Registers the waiter's current wait once, at the end (a stale
  // registration of the same record is replaced): 0, or 2 without memory.
  [[nodiscard]] MgErr AddWaiter(RelaunchRec *waiter);
  // Offers data (of type td) to the waiters in order: copy-flag waiters
  // get a copy and the offer goes on; the first other waiter takes the
  // data by exchange and the answer is 1. 0 when no waiter took it. The
  // woken elements join woken, to be relaunched once the caller's locks
  // are released.
  int32 WakeWithData(const TypeDesc *td, void *data, int32 value, int32 status, PendingRelaunches &woken) {
    return __atomic_load_n(&listed_, __ATOMIC_ACQUIRE) ? WakeListed(td, data, value, status, woken) : 0;
  }
  // The same without data: 1 when a waiter without the copy flag woke.
  int32 WakeWithStatus(int32 status, PendingRelaunches &woken) {
    return WakeWithData(nullptr, nullptr, 0, status, woken);
  }
  // Removes the waiter of that identifier and fires it with reason 1: 1
  // when it was fired here. A generation other than 0 fires it only while
  // it is still waiting in that generation.
  int32 WakeOne(Occurrence identifier, int32 status, uInt32 generation = 0);
  // Fires, with both reasons set to reason, the waiters that match the
  // status (every waiter when match is 0) and removes them along with the
  // fired ones; the others stay.
  void WakeAll(int32 reason, int32 status, int32 match);
  // The waiters listed, after dropping stale registrations.
  int32 WaiterCount();
  void SetClosingStatus(int32 status);
  // Takes every registration of the waiter off every record's list; for
  // the disposal of a relaunch record, with no unit, record or relaunch
  // record mutex held.
  static void ForgetWaiter(const RelaunchRec *waiter);

 private:
  // One waiter's registration, in arrival order.
  struct Registration {
    Occurrence identifier;  // the waiter's occurrence
    RelaunchRec *waiter;
    uInt32 generation;  // of the wait that registered
  };
  // WakeWithData once the list was seen not empty.
  int32 WakeListed(const TypeDesc *td, void *data, int32 value, int32 status, PendingRelaunches &woken);
  Registration *Entries() const { return reinterpret_cast<Registration *>(*list_) + head_; }
  // The registration of that identifier, or -1. The mutex is held.
  int32 Find(Occurrence identifier) const;
  // The first registration taken off the list; a null waiter for a stale
  // entry. false when the list is empty. The mutex is held.
  bool TakeNext(Registration *next);
  void RemoveAt(int32 index);
  // Room for one more registration at the end: 0, or 2 without memory.
  [[nodiscard]] MgErr MakeRoom();
  static bool IsStale(const Registration &r) { return RelaunchGeneration(r.waiter) != r.generation; }

  // AZ handle of registrations: the listed ones are entries head_ to
  // head_ + listed_ - 1 of capacity_. Taking the first one only moves
  // head_; an addition that finds no room at the end moves the entries
  // back to the start, or doubles the handle, so that neither a wait nor a
  // wake allocates once the list has grown to its usual length.
  UHandle list_ = nullptr;
  ThMutex *mutex_ = nullptr;
  int32 head_ = 0;
  int32 capacity_ = 0;
  // The count, also read without the mutex: a wake that finds the list
  // empty takes no lock. Written under the mutex only.
  int32 listed_ = 0;
  int32 closingStatus_ = 0;
  // Neighbours on the list of all records (under its own lock).
  SynchRec *prevRecord_ = nullptr;
  SynchRec *nextRecord_ = nullptr;
};
