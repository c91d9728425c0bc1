// Static registration of event structures (slot 696): each case of the
// structure's case table names its source by the kind of its reference;
// the structure's queue, observed by its occurrence, is registered for
// each at VI start and unregistered at VI stop.
#include "zr/event_oracle.h"
#include "zr/obj_refs.h"
#include "zr/static_event_reg.h"

namespace {

// The source of a case: false when the case is not registered here.
struct CaseSource {
  ObjHeap heap = nullptr;
  int32 control = 0;
  int32 ref = 0;
};

bool SourceOf(const EventCaseEntry &entry, const StaticEventRegVI &vi, CaseSource *source) {
  switch (entry.refKind) {
    case kCaseRefControl:
      if (!vi.panelHeap) return false;
      source->heap = vi.panelHeap;
      source->control = entry.control;
      // An automation control would be named by its automation object,
      // which the least automation layer does not have; the object
      // reference serves both.
      {
        uInt32 ref = 0;
        if (ZRObjRefForObject(vi.vi, entry.control, &ref) == kErrNone) source->ref = int32(ref);
      }
      return true;
    case kCaseRefThisVI:
      if (!vi.panelHeap) return false;
      source->heap = vi.panelHeap;
      source->ref = -1;  // the calling VI
      return true;
    case kCaseRefApplication:
      source->ref = -1;  // this application
      return true;
    default:
      return false;
  }
}

bool IsTimeoutCase(const EventCaseEntry &entry) {
  return entry.source == kEvSrcUI && entry.type == kEvTypeTimeout && entry.level == kEvLevelApp;
}

}  // namespace

MgErr StaticEventRegister(const EventStructInfo *info, const StaticEventRegVI *viRecord, int32 *queueIdCell,
                          int32 *inHandCell, int32 doRegister) {
  if (!info || !info->cases || !*info->cases || !viRecord) return kErrArg;
  MgErr first = kErrNone;
  if (doRegister) {
    if (MgErr err = EventOracle::CreateQueue(queueIdCell, info->occurrence, 0)) return err;
  }
  const int32 queueId = *queueIdCell;
  const EventCaseTable &cases = **info->cases;
  for (int32 i = 0; i < cases.count; ++i) {
    const EventCaseEntry &entry = cases.entries[i];
    CaseSource source;
    if (IsTimeoutCase(entry) || !SourceOf(entry, *viRecord, &source)) continue;
    const MgErr err =
        doRegister ? EventOracle::RegisterEvent(queueId, entry.source, entry.type, entry.level,
                                                entry.options & kRegOptLockPanel, source.heap, source.control,
                                                source.ref)
                   : EventOracle::UnregisterEvent(queueId, entry.source, entry.type, entry.level, source.heap,
                                                  source.control, source.ref);
    if (first == kErrNone) first = err;
  }
  if (!doRegister) {
    if (*inHandCell) EventOracle::DoneProcessingEvent(queueId, 1, nullptr);
    EventOracle::DestroyQueue(queueId, 1);
    *queueIdCell = 0;
    *inHandCell = 0;
  }
  return first;
}
