// Running an event callback VI: the first event of the registration's
// queue taken out, an instance of the VI reserved for this thread, its
// parameters filled, the VI run to its end here, its outputs copied back,
// and a filter event completed with the VI's discard flag.
#include <new>

#include "exec/events/event_callback_internal.h"
#include "zr/debug.h"
#include "zr/event_filter.h"
#include "zr/exec.h"
#include "zr/vi.h"
#include "zr/app.h"

using namespace evo;

namespace {

// Raises the queue's callback depth: false when the limit is reached.
bool EnterCallback(EventQueueObject *q) {
  ThMutexLock hold(q->callbackLock);
  if (q->callbackDepth >= kCallbackMaxDepth) return false;
  ++q->callbackDepth;
  return true;
}

void LeaveCallback(EventQueueObject *q) {
  ThMutexLock hold(q->callbackLock);
  if (--q->callbackDepth < 0) {
    DWarn("event callback insanity");
    q->callbackDepth = 0;
  }
}

int32 Depth(EventQueueObject *q) {
  ThMutexLock hold(q->callbackLock);
  return q->callbackDepth;
}

// The queue's first event, taken out; an empty element when none.
QueuedEvent TakeFront(EventQueueObject *q) {
  QueueLock l(q->lock);
  if (q->events.empty()) return {};
  QueuedEvent front = std::move(q->events.front());
  q->events.pop_front();
  return front;
}

// A panel lock of an event the callback took: given up on the
// user-interface thread.
void UnlockLater(const QueuedEvent &element) {
  if (!element.panelLock || !element.event) return;
  std::vector<QueuedEvent> one;
  one.push_back(element);
  UnlockPanels(one, 0, 0);
}

// A filter event's completion, posted from a thread other than the
// user-interface thread: the action and the panel unlock belong there.
struct PostedCompletion {
  EventRef event;
  int32 discard;
  int32 panelLock;
};

void CompleteFilter(const EventRef &event, int32 discard, int32 panelLock) {
  ProcessFilterEvent(discard, event, -1, nullptr, 0);
  if (panelLock) EventOracle::UnlockPanelForEvent(event->Heap(), 0);
}

void CompletePosted(intptr_t record, intptr_t, intptr_t, intptr_t) {
  auto *c = reinterpret_cast<PostedCompletion *>(record);
  CompleteFilter(c->event, c->discard, c->panelLock);
  delete c;
}

void PostCompletion(const QueuedEvent &element, int32 discard) {
  auto *c = new (std::nothrow) PostedCompletion{element.event, discard, element.panelLock};
  if (c && WPostProcCall(CompletePosted, reinterpret_cast<intptr_t>(c), 0, 0, 0) == kErrNone) return;
  delete c;
  DWarn("CallEventCallbackVI: the filter completion could not be posted");
  UnlockLater(element);
}

// The end of an event the callback took: a filter event completed with
// the discard flag (on the user-interface thread), else its panel lock
// given up.
void Finish(const QueuedEvent &element, int32 discard, bool inUI) {
  AbstractEvent *e = element.event.get();
  if (e && EvIsUIFilter(e->ESource(), e->EType())) {
    // The queue is only a transit buffer: no handler count to lower and
    // no waiting element to resume.
    if (inUI) {
      CompleteFilter(element.event, discard, element.panelLock);
    } else {
      DWarn("Filter Event callback not in UI!");
      PostCompletion(element, discard);
    }
  } else if (element.panelLock && e) {
    if (!inUI) DWarn("panel-locking Event callback not in UI!");
    UnlockLater(element);
  }
}

// The name of the VI a proxy data space runs.
ConstPStr CalledVIName(UPtr ds) {
  if (!ds) return VIName(nullptr);
  const UPtr proxied = DSField<UPtr>(ds, ZR_DS_PROXIED);
  return VIName(DSField<VI *>(proxied ? proxied : ds, ZR_DS_VI));
}

// Runs the reserved instance: parameters, run, copy back. The discard
// flag of the output, 0 when the run failed or the parameters were
// refused (*refused then holds the error and the VI does not run).
int32 RunInstance(EPPool *pool, void *proxyCaller, const QueuedEvent &element, int32 userParam, int32 depth,
                  MgErr *refused) {
  const CallbackParams params = CallbackParamsOf(proxyCaller);
  if ((*refused = FillCallbackParams(params, element, userParam)) != kErrNone) return 0;
  const UPtr ds = *static_cast<UHandle *>(proxyCaller) ? **static_cast<UHandle *>(proxyCaller) : nullptr;
  DPrintf("Firing event callback, vepp=%x Name %p, depth=%d", unsigned(uintptr_t(pool)), CalledVIName(ds), int(depth));
  const MgErr err = RunVISynchronously(ds, nullptr, 0);
  DPrintf("Finished event callback, vepp=%x, depth=%d, err=%d", unsigned(uintptr_t(pool)), int(depth), int(err));
  return err == kErrNone ? CopyBackCallbackOutput(params, element) : 0;
}

}  // namespace

MgErr evo::CallEventCallbackVI(EventQueueObject *q, EPPool *pool, int32 userParam) {
  const bool inUI = InUIExecSystem() != 0;
  // An event no callback runs for leaves the queue (left there, the next
  // callback of the queue would take it instead of its own event) and is
  // completed as discarded, so a filter event's producer gets its data back.
  if (!EnterCallback(q)) {
    DWarn("CallEventCallbackVI: %d callbacks running on the queue, the event is dropped", int(kCallbackMaxDepth));
    Finish(TakeFront(q), 1, inUI);
    return kErrCallbackTooDeep;
  }
  void *proxyCaller = nullptr;
  int32 index = -1;
  if (MgErr err = EPPoolReserve(pool, &proxyCaller, &index)) {
    LeaveCallback(q);
    Finish(TakeFront(q), 1, inUI);
    return err;
  }
  QueuedEvent element = TakeFront(q);
  if (!element.event) DWarn("CallEventCallbackVI: No Event Data");

  // A VI called synchronously on the user-interface thread raises the
  // call-instrument nesting depth while it runs: events posted there in
  // the meantime wait for the call to end, and a quit aborts the call.
  if (inUI) ChangeCallInstrNesting(1);
  MgErr refused = kErrNone;
  const int32 discard = RunInstance(pool, proxyCaller, element, userParam, Depth(q), &refused);
  if (inUI) ChangeCallInstrNesting(-1);

  (void)EPPoolRelease(pool, proxyCaller, index);
  LeaveCallback(q);

  Finish(element, discard, inUI);
  return refused;
}

void evo::RunPendingCallbacks(const std::vector<PendingCallback> &pending) {
  for (const PendingCallback &c : pending) {
    EventQueueObject *q = LookUpQueue(c.queueId);
    EPPool *pool = CallbackPool(c.viRef);
    if (!q || !pool) {
      DWarn("CallEventCallbackVI: the callback VI of queue %d is not prepared", int(c.queueId));
      continue;
    }
    (void)CallEventCallbackVI(q, pool, c.userParam);
  }
}
