// Resetting a VI from the main thread: Reset asks the data space's reset
// procedure to stop the run and makes every running clump yield; the
// reset completes once the elements that were parked for the main thread
// have gone back to their queues and every element of the data space has
// left its reset (ResetsComplete). Runs that ended meanwhile are finished
// while the main thread waits (ServeRunEnds): their ends are posted to it.
#include <vector>

#include "exec/kernel/exec_internal.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/subvi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
// Set while a waiting reset runs (main thread only); a reset that waits
// inside it leaves it to the outermost one to clear.
bool gWaitingReset;

constexpr uInt8 kStateServing = 1;

uInt8 RunState(UPtr ds) {
  ExecLockHold hold(DSEntryRecord(ds)->rights);
  return DSField<uInt8>(ds, ZR_DS_RUN_STATE);
}

bool IsPanelCode(int32 code) { return code == kRunCodeOpenPanel || code == kRunCodeClosePanel; }

// Queued open- and close-panel events of elements being reset: the
// elements are collected and their events dropped.
int32 TakeResettingPanelEvents(const WEventRec *event, intptr_t user) {
  if (event->kind != kEvtVIEvent && event->kind != -kEvtVIEvent) return 0;
  if (!IsPanelCode(event->GetI32(kVIEventCode))) return 0;
  QE *qe = reinterpret_cast<QE *>(intptr_t(event->GetI32(kVIEventWords)));
  if (!qe || qe->kind != kQEKindResetting) return 0;
  reinterpret_cast<std::vector<QE *> *>(user)->push_back(qe);
  return 1;
}

// Queued ends of runs (code 6): the events are taken out of the queue.
int32 TakeRunEnds(const WEventRec *event, intptr_t user) {
  if (event->kind != kEvtVIEvent && event->kind != -kEvtVIEvent) return 0;
  if (event->GetI32(kVIEventCode) != kRunCodeFinished) return 0;
  reinterpret_cast<std::vector<WEventRec> *>(user)->push_back(*event);
  return 1;
}

void EnQRunning(QE *qe) {
  if (qe->runningCtx && qe->runningCtx->preq)
    EnQ(qe->runningCtx->preq, qe);
  else
    SchedQE(qe);
}
}  // namespace

MgErr Reset(UPtr ds, Bool32 wait) {
  VI *vi = ds ? DSOwnerVI(ds) : nullptr;
  if (!vi) return kErrArg;
  QE *element = nullptr;
  switch (VIExecStateOf(vi->execState)) {
    case 9:
      break;
    case 2:
    case 6:
    case 14:
      if (RunState(ds) == 0) return kErrNone;
      element = DSRootElement(ds);
      break;
    case 1:
    case 5:
    case 13:
      return kErrNone;
    default: {
      const bool pendingStart = vi->kind == kVIKindTopLevel && RunState(ds) == 8;
      if (!pendingStart && vi->kind != kVIKindProxyCaller) DWarn("unexpected eState in reset");
      return kErrNone;
    }
  }
  bool outermost = false;
  if (wait) {
    if (gWaitingReset)
      DPrintf("Doing a recursive WaitReset for \"%p\"(0x%lx)", VIName(vi), (unsigned long)uintptr_t(ds));
    else
      gWaitingReset = outermost = true;
  }
  CodeResetMsg(ds, element);
  ExecYieldEverythingNow();
  if (wait && !ResetsComplete()) WaitReset(vi);
  if (outermost) gWaitingReset = false;
  return kErrNone;
}

MgErr Reset(VI *vi, Bool32 wait) {
  if (!vi) return kErrArg;
  if (!vi->dataSpace || !*vi->dataSpace) return kErrNone;
  return Reset(*vi->dataSpace, wait);
}

bool RequeueResetElements(UPtr ds) {
  std::vector<QE *> requeue;
  bool complete = true;
  {
    ExecLockHold hold(DSEntryRecord(ds)->rights);
    for (int32 i = 1;; ++i) {
      QE *qe = DSElementAt(ds, i);
      if (!qe) break;
      if (qe->state == 2 || qe->state == 3 || qe->state == 4) {
        qe->state = 0;
        requeue.push_back(qe);
      }
      if (qe->kind != 0) complete = false;
    }
  }
  for (QE *qe : requeue) EnQRunning(qe);
  return complete;
}

bool ResetsComplete(void) {
  std::vector<QE *> parked;
  (void)WFlushEventsIf(TakeResettingPanelEvents, reinterpret_cast<intptr_t>(&parked));
  for (QE *qe : parked) {
    qe->state = kStateServing;
    SchedQE(qe);
  }
  for (UPtr ds : ResetListDataSpaces()) {
    if (!RequeueResetElements(ds)) continue;
    DPrintf("ResetDSRemove: removing dsh 0x%lx from \"%p\"", (unsigned long)uintptr_t(ds), VIName(DSOwnerVI(ds)));
    ResetDSRemove(ds);
  }
  return ResetListCount() == 0;
}

void ServeRunEnds(void) {
  std::vector<WEventRec> ended;
  (void)WFlushEventsIf(TakeRunEnds, reinterpret_cast<intptr_t>(&ended));
  for (const WEventRec &event : ended) (void)HandleRunCode(&event);
}
