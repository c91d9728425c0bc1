// The completion of filter events on the user-interface thread: the
// action with the values the last handler left, or nothing when it was
// discarded, then the panel unlock and the resumption of the waiting
// event structure.
#include "exec/events/event_filter_internal.h"
#include "exec/events/event_oracle_internal.h"
#include "exec/events/event_remote_internal.h"
#include "zr/debug.h"
#include "zr/quit_continuation.h"
#include "zr/vi.h"

namespace {

// Performs the action of the completed event; false for an unknown type.
void PerformAction(AbstractEvent *e, const FilterData &d, int32 post) {
  switch (e->EType()) {
    case kEvTypeAppExit:
      ContinueQuit(0, 1);
      return;
    case kEvTypePanelClose_: {
      WEventRec close{};
      close.kind = kEvtPanelCloseRequest;
      close.window = evf::PanelWindow(d.heap);
      close.SetI32(16, d.event.GetI32(16));
      evf::Deliver(&close, 1, post);
      return;
    }
    case kEvTypeAppExit_: {
      // The flag is read only when the record really is an exit record; otherwise the quit
      // continues with 0.
      const uInt8 flag = e->Kind() == kEvRecAppExit ? static_cast<AppExitEvent *>(e)->Rec().shellFlag : 0;
      ContinueQuit(1, 0, flag);
      return;
    }
    case kEvTypeMenuSelApp_: {
      // PushMenuSelectionData stored only the three words, so the kind is filled in here. The
      // window is looked up at completion time and is 0 if the panel has closed meanwhile.
      WEventRec menu = d.event;
      menu.kind = kEvtMenuCommand;
      menu.window = evf::PanelWindow(d.heap);
      evf::Deliver(&menu, 0, post);
      return;
    }
    case kEvTypeMouseDown_:
      // The record kind is checked before the cast; an event with another record performs no
      // action.
      if (e->Kind() == kEvRecMouse) {
        WEventRec mouse = evf::RebuiltMouseDown(d, static_cast<MouseEvent *>(e)->Rec());
        evf::Deliver(&mouse, 0, post);
      }
      return;
    case kEvTypeKeyDown_:
    case kEvTypeKeyRepeat_:
      if (e->Kind() == kEvRecKey) {
        WEventRec key = evf::RebuiltKey(d, static_cast<KeyEvent *>(e)->Rec());
        evf::Deliver(&key, 0, post);
      }
      return;
    case kEvTypeMenuActivation_: {
      WEventRec menu = d.event;
      // Reverses the choice PushMenuActivationData made: flag 1 stands for an incoming kind 1,
      // flag 0 for kind 6.
      menu.kind = d.menuFlag ? kEvtMenuActivateWord : kEvtMenuActivateMenus;
      menu.window = evf::PanelWindow(d.heap);
      evf::Deliver(&menu, 0, post);
      return;
    }
    case kEvTypeOpenDocument_: {
      WEventRec open = d.event;
      open.kind = kEvtOpenDocumentFiltered;
      open.window = kRootWindow;
      Path copy = nullptr;
      if (d.path) {
        // The event needs a path of its own because ProcessFilterEvent destroys d.path after the
        // action. If the copy fails, no event is sent.
        copy = FEmptyPath(nullptr);
        if (!copy || FPathCpy(copy, d.path) != kErrNone) {
          (void)FDestroyPath(&copy);
          DWarn("the open-document action lost its path: out of memory");
          return;
        }
      }
      open.SetPtr(kOpenDocPathOffset, copy);
      (void)WSendEvent(&open);
      return;
    }
    default:
      if (evf::IsTreeFilter(e->EType())) {
        evf::TreeAction(e);
        return;
      }
      DWarn("Unknown event %08x in ProcessFilterEvent", unsigned(e->EType()));
  }
}

}  // namespace

void evf::Deliver(WEventRec *e, int32 unique, int32 post) {
  if (post) {
    // A failed post is reported but not retried, so the action is then lost.
    if (WPostEvent(e, unique, kLevelAnyDepth) != kErrNone) DWarn("filter action could not be posted");
  } else {
    (void)WSendEvent(e);
  }
}

void evf::UnlockAfterAction(ObjHeap heap, int32 post) {
  VI *vi = heap ? ObjHeapOwnerVI(heap) : nullptr;
  // Nothing is sent while the VI still holds an event lock: with one lock left the panel stays
  // locked, with none and an open window the unlock goes out.
  if (!vi || PanelEventLocks(vi) != 0 || !vi->panelWindow) return;
  WEventRec unlock{};
  unlock.kind = kEvtUnlockPanel;
  unlock.window = vi->panelWindow;
  Deliver(&unlock, 1, post);
}

void ProcessFilterReply(intptr_t discard, intptr_t heap, intptr_t queueId, intptr_t waitingCell) {
  // The posted call carries only the queue id, so the event is fetched again from the front of the
  // queue. It is still there because its handler count has not been lowered yet; the counted copy
  // keeps it alive after the queue lets go.
  EventRef event = evo::FrontEventOf(int32(queueId));
  if (event && event->Heap() != reinterpret_cast<ObjHeap>(heap)) DWarn("corrupt event in ProcessFilterEvent");
  ProcessFilterEvent(int32(discard), event, int32(queueId), reinterpret_cast<QE **>(waitingCell), 0);
}

void ProcessFilterEvent(int32 discard, const EventRef &event, int32 queueId, QE **waitingCell, int32 post) {
  AbstractEvent *e = event.get();
  if (!e) {
    DWarn("ProcessFilterEvent invalid parameter");
    return;
  }
  // The panel of a remote client: the client performs the action.
  if (evo::TellRemoteClientFilterOutcome(e, discard)) {
    // No local action or data is involved here, since DispatchLocked stamps no data for a remote
    // client's event. Only the flag, the handler count and the waiting element are settled.
    evf::ClearTrackingFlag();
    (void)evo::DecrementQueueHandlers(queueId, 1, 0);
    evo::ResumeWaitingElement(waitingCell);
    return;
  }
  const ObjHeap heap = e->Heap();
  const uInt32 type = e->EType();
  // A filter event of the running tracking loop's panel is completed by
  // the loop: it waits in the slot unless it was discarded.
  int32 postUnlock = post;
  if (evf::TrackingFlagSet()) {
    if (evf::TrackingHeap() == heap) {
      if (!discard) {
        // Everything else is deferred: the data stays on the stack, the handler count stays up and
        // the element keeps waiting until the loop, or its end, completes the event.
        evf::StoreInTrackingSlot(event, queueId, waitingCell);
        return;
      }
      // A discarded event is finished here instead of in the loop, and its unlock is posted even
      // when the caller asked for sending.
      postUnlock = 1;
    } else {
      DWarn("apparently we can have events come through this");
    }
    evf::ClearTrackingFlag();
  }
  FilterData d{};
  bool haveData = false;
  ObjHeap unlockHeap = nullptr;
  // This exit type has no stacked record, so it counts as having data and its action runs with a
  // blank d.
  if (type != kEvTypeAppExit) {
    haveData = PopFilterData(heap, &d, e->Sequence()) == 0;
    // With heap A and target B, panel B is unlocked; with both A, panel A is.
    if (haveData) unlockHeap = d.target != d.heap ? d.target : heap;
  } else {
    haveData = true;
  }
  // The data was popped before this test, so a discarded event leaves no record behind.
  if (discard) {
    (void)evo::DecrementQueueHandlers(queueId, 1, 0);
  } else {
    // The action comes before the decrement, because the last handler's decrement removes the
    // event from its queue.
    if (haveData) PerformAction(e, d, post);
    const bool tree = evf::IsTreeFilter(type);
    (void)evo::DecrementQueueHandlers(queueId, 1, tree ? 1 : 0);
  }
  (void)FDestroyPath(&d.path);
  // Must follow the decrement, which releases the event's own panel lock; before it, the lock
  // count could still be above zero and no unlock would go out.
  if (unlockHeap) evf::UnlockAfterAction(unlockHeap, postUnlock);
  // Resumed even when the data was missing or the event discarded; otherwise the waiting event
  // structure would stay suspended.
  evo::ResumeWaitingElement(waitingCell);
}
