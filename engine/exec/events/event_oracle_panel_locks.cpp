// Panel locks of the event oracle: a panel whose events lock it defers its
// input until the event structures are done with them.
#include "exec/events/event_oracle_internal.h"
#include "exec/events/event_remote_internal.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/vi.h"

using namespace evo;

void EventOracle::LockPanelForEvent(ObjHeap heap) {
  VI *vi = heap ? ObjHeapOwnerVI(heap) : nullptr;
  if (vi) vi->eventLocks.fetch_add(1);
}

void EventOracle::UnlockPanelForEvent(ObjHeap heap, int32 quiet) {
  VI *vi = heap ? ObjHeapOwnerVI(heap) : nullptr;
  if (!vi) return;
  int32 count = vi->eventLocks.load();
  while (count > 0 && !vi->eventLocks.compare_exchange_weak(count, count - 1)) {
  }
  if (count != 1 || quiet) return;
  // A panel operated by a remote client resumes there.
  if (TellRemoteClientUnlocked(heap) || !vi->panelWindow) return;
  WEventRec event{};
  event.kind = kEvtResumePanelInput;
  event.window = vi->panelWindow;
  if (WPostEvent(&event, 0, kLevelAnyDepth) != kErrNone) DWarn("panel input could not be resumed");
}

void ClearPanelLocks(VI *vi) {
  if (!vi) return;
  ThMutexLock l(gOracle.remoteLock);
  vi->eventLocks.store(0);
}

int32 PanelEventLocks(const VI *vi) { return vi ? vi->eventLocks.load() : 0; }
