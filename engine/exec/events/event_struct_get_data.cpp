// Taking events in compiled event structures: the case for the next event
// of the structure's queue (slot 697), finishing it (slot 698), and the
// choice of the oldest event among the current queue and the queues of
// registration refnums (slot 736).
#include "zr/debug.h"
#include "zr/event_oracle.h"
#include "zr/event_struct.h"
#include "zr/time.h"

namespace {

constexpr int32 kNoEventToRun = -43;
constexpr int32 kMissingArgument = -1;

// What PeekQueue tells of the first event.
struct FrontEvent {
  uInt32 type = 0;
  int32 source = 0;
  int32 level = 0;
  uInt32 time = 0;
  int32 ref = 0;
  // An empty queue peeks as type 0, source 0, level 1, reference -1; no
  // event has type 0.
  bool Empty() const { return type == 0; }
};

FrontEvent Peek(int32 queueId) {
  FrontEvent e;
  EventOracle::PeekQueue(queueId, &e.type, &e.source, &e.level, &e.time, &e.ref);
  return e;
}

// The panel heap of the calling VI: the fifth word of its record.
ObjHeap CallerPanelHeap(const void *viRecord) {
  return viRecord ? static_cast<const ObjHeap *>(viRecord)[4] : nullptr;
}

}  // namespace

int32 GetEventRTData(const void *viRecord, const EventStructInfo *info, int32 queueId, EventRec **out, int32 dynKey,
                     OccurHdlr timeoutHandler) {
  if (!out) return kMissingArgument;
  // Checked before the event is taken: a taken event would hold its queue
  // with a handler that nobody finishes.
  if (!info || !info->cases || !*info->cases) return kMissingArgument;
  FrontEvent front = Peek(queueId);
  EventRec *rec = nullptr;
  if (front.Empty()) {
    if (timeoutHandler && !HandlerTimedOut(timeoutHandler)) return kNoEventToRun;
    front.type = kEvTypeTimeout;
    front.source = kEvSrcUI;
    front.level = kEvLevelApp;
  } else {
    rec = EventOracle::GetFrontEvent(queueId);
  }
  const bool matchHeap =
      front.source == kEvSrcAutomation || (front.source == kEvSrcUI && (front.level & kEvLevelApp) == 0);
  const ObjHeap heap = matchHeap ? CallerPanelHeap(viRecord) : nullptr;
  const EventCaseTable &cases = **info->cases;
  for (int32 i = 0; i < cases.count; ++i) {
    const EventCaseEntry &entry = cases.entries[i];
    if (entry.type != front.type || entry.source != front.source || entry.level != front.level ||
        entry.dynKey != dynKey)
      continue;
    if (!rec) return entry.caseIndex;  // the Timeout event
    if (dynKey != 0 || (rec->m_heap == heap && entry.control == rec->m_ddo)) {
      *out = rec;
      rec->m_ref = EventOracle::FrontEventRef(queueId);
      return entry.caseIndex;
    }
  }
  DPrintf("GetEventRTData: qID %d event %x, flags %d, ref %x: no handling diag!", int(queueId),
          unsigned(front.type), int(front.level), unsigned(front.ref));
  *out = rec;
  return kNoEventToRun;
}

int32 EventStructDone(int32 queueId, EventRec *event, int32, int32, int32 discard, QE **waitingCell) {
  if (event && event->m_callback) event->m_callback(event->m_cbarg);
  EventOracle::DoneProcessingEvent(queueId, discard, waitingCell);
  return 0;
}

int32 WaitOnRegistrationRefnums(int32 *queueId, int32 count, const uInt32 *refnums, RegistrationInfoHandle *info,
                                uInt32 *type, int32 *source, int32 *level, int32 *reference) {
  int32 chosen = 0;
  bool haveBest = false;
  uInt32 bestTime = 0;
  auto take = [&](const FrontEvent &e) {
    haveBest = true;
    bestTime = e.time;
    *type = e.type;
    *source = e.source;
    *level = e.level;
    *reference = e.ref;
  };
  const FrontEvent current = Peek(*queueId);
  if (!current.Empty()) take(current);
  for (int32 i = 0; i < count; ++i) {
    RegistrationInfoHandle h = nullptr;
    if (MCGetCookieInfo(RegistrationRefnumJar(), refnums[i], &h) != kErrNone || !h) continue;
    const int32 candidateQueue = (*h)->queueId;
    const FrontEvent e = Peek(candidateQueue);
    if (e.Empty() || (haveBest && MillisecCmp(e.time, bestTime) >= 0)) continue;
    take(e);
    *queueId = candidateQueue;
    *info = h;
    chosen = i + 1;
  }
  return chosen;
}
