// The event oracle: one static object, prepared by Init at start-up and
// taken down by Uninit. Its queues, registrations, dispatch, consumers and
// panel locks live in the event_oracle_*.cpp files beside this one.
#include <iterator>

#include "exec/events/event_callback_internal.h"
#include "exec/events/event_oracle_internal.h"
#include "zr/event_filter.h"
#include "zr/event_remote.h"
#include "zr/obj_class.h"
#include "zr/panel_object.h"

using namespace evo;

// Brings the event oracle up and down, and finds the inner control of a control. Init gives the
// shared object queue 0, slot 0 and its locks; Uninit releases queues, registrations and pending
// data before destroying those locks. A non-null tableLock marks the oracle as up, so repeated
// calls return at once.
Oracle evo::gOracle;
thread_local bool evo::tDynamicOwner = false;

namespace {
constexpr int32 kClassKindWithInnerControl = 100;
}  // namespace

int32 evo::InnerControl(ObjHeap heap, int32 control) {
  if (ObjIsKindOf(heap, control, kClassKindWithInnerControl)) {
    const int32 inner = FindPart(heap, control, kPartTypeDefControl, 0);
    if (inner) return inner;
  }
  return control;
}

// ---------------------------------------------------------------------
// Start-up and shutdown

MgErr EventOracle::Init(void) {
  Oracle &o = gOracle;
  if (o.tableLock) return kErrNone;  // already up
  o.queues.reserve(10);
  o.slots.reserve(10);
  // Slot 0 serves events without a panel, and FindSlot returns 0 for no match, so panel slots must
  // start at 1.
  o.slots.emplace_back();
  auto q0 = NewQueueObject();
  if (!q0) return kErrMemFull;
  o.queues.push_back(std::move(q0));
  ThMutex **locks[] = {&o.tableLock, &o.regLock, &o.remoteLock};
  const char *names[] = {"EventQueueTable", "EventRegistration", "EventRemoteBookkeeping"};
  for (size_t i = 0; i < std::size(locks); ++i) {
    if (ThMutexCreate(locks[i], names[i]) != kErrNone) {
      // If the second lock fails, i is 1 and only the first is destroyed and cleared, so Init can
      // be tried again.
      for (size_t j = 0; j < i; ++j) {
        (void)ThMutexDestroy(*locks[j]);
        *locks[j] = nullptr;
      }
      DeleteQueueObject(o.queues[0]);
      o.queues.clear();
      o.slots.clear();
      return kErrMemFull;
    }
  }
  o.filterSequence = 0;
  o.pendingAppExit = 0;
  ResetTrackingState();
  return kErrNone;
}

void EventOracle::Uninit(void) {
  Oracle &o = gOracle;
  if (!o.tableLock) return;
  {
    TableLock t(o.tableLock);
    for (auto &q : o.queues) DeleteQueueObject(q);
    o.queues.clear();
  }
  {
    // The table lock is released first, because it ranks above the registration lock.
    RegLock r;
    o.slots.clear();
    // Publishes the new count for senders that read it without a lock.
    CountCommonRegistrations();
  }
  ClosePreparedCallbackVIs();
  FreeFilterData();
  ResetTrackingState();
  DropAllRemoteMsgs();
  for (ThMutex **m : {&o.tableLock, &o.regLock, &o.remoteLock}) {
    (void)ThMutexDestroy(*m);
    *m = nullptr;
  }
}

