// Dynamic registration of the sources named by a reference value: the
// value is walked by its type (refnums, one-dimensional arrays and
// clusters of them), each reference is resolved to the panel object it
// names, and the event is registered with (or unregistered from) the
// oracle for the registration refnum's queue.
#include <cstring>

#include "data/layout/layout.h"
#include "zr/automation.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/event_oracle.h"
#include "zr/event_struct.h"
#include "zr/exec.h"
#include "zr/exec_abi.h"
#include "zr/obj_refs.h"
#include "zr/objheap.h"
#include "zr/vi.h"
#include "zr/vi_refs.h"
#include "zr/vi_run.h"

namespace {

// What one reference of the value registers for.
struct Registration {
  int32 queueId;
  int32 source;
  uInt32 type;
  int32 level;
  int32 options;
  int32 doRegister;
  uInt32 callbackVI;
  int32 callbackWord1;
  int32 callbackWord2;
  int32 callbackArgs[4];
};

// The VI whose code runs on the calling thread, or null.
VI *CallingVI() {
  ExecCtx *ctx = GetCurrentECtx();
  if (!ctx || !ctx->current || !ctx->current->dataSpace) return nullptr;
  return DSField<VI *>(ctx->current->dataSpace, ZR_DS_VI);
}

bool PanelOpen(const VI *vi) { return vi && vi->fpHeap && vi->panelWindow != 0; }

// The panel object a user-interface reference names: 0 with heap and
// control (and the VI checked for running), or the error.
MgErr ResolveUISource(const Registration &r, uInt32 ref, ObjHeap *heap, int32 *control) {
  VI *vi = nullptr;
  switch (r.level) {
    case kEvLevelApp:
      if (ref != 0xFFFFFFFFu) return kErrBadAppRef;
      return kErrNone;  // no heap, no control
    case kEvLevelPanel: {
      if (ref == 0xFFFFFFFFu) {
        vi = CallingVI();
      } else {
        ZRVIRef *viRef = ResolveVIRef(ref);
        if (!viRef) return kErrBadVIRef;
        vi = viRef->vi;
      }
      if (!vi || !vi->fpHeap || (r.doRegister && !PanelOpen(vi))) return kErrPanelNotOpen;
      *heap = vi->fpHeap;
      break;
    }
    case kEvLevelControl: {
      if (MgErr err = ResolveControlRef(ref, heap, control)) return err;
      if (!*heap || !*control) return kErrObjRefInvalid;
      vi = ObjHeapOwnerVI(*heap);
      if (!PanelOpen(vi)) return kErrPanelNotOpen;
      break;
    }
    default:
      return kErrNone;
  }
  if (r.doRegister && !ExecStateIsRunning(vi->execState & 0xF)) {
    DPrintf("Dynamic event register on idle VI failed");
    return kErrDynRegisterIdleVI;
  }
  return kErrNone;
}

MgErr RegisterReference(const Registration &r, uInt32 ref) {
  ObjHeap heap = nullptr;
  int32 control = 0;
  if (r.source == kEvSrcUI) {
    if (MgErr err = ResolveUISource(r, ref, &heap, &control)) {
      DPrintf("DynEventRegister err=%d", int(err));
      return err;
    }
  }
  if (!r.doRegister) {
    if (r.source == kEvSrcAutomation) {
      // The sink is outside the engine: the registration lock is not held
      // across the call.
      EventOracle::SuspendDynamicRegistration();
      (void)AutomationEventSinkRegister(0, nullptr, nullptr, r.type, r.level, 0, r.callbackArgs);
      EventOracle::ResumeDynamicRegistration();
    }
    return EventOracle::UnregisterEvent(r.queueId, r.source, r.type, r.level, heap, control, int32(ref));
  }
  if (r.source == kEvSrcAutomation) {
    if (MgErr err = AutomationEventSinkRegister(1, nullptr, nullptr, r.type, r.level, 0, r.callbackArgs))
      return err;
  }
  // Only a callback registration names a VI to run.
  const bool callback = (r.options & kRegOptCallback) != 0;
  if (callback && !r.callbackVI) return kErrBadVIRef;
  return EventOracle::RegisterEvent(r.queueId, r.source, r.type, r.level, r.options & kRegOptLockPanel, heap,
                                    control, int32(ref), callback ? int32(r.callbackVI) : 0, r.callbackWord1,
                                    r.callbackWord2, 0);
}

// Walks the value: the first error wins.
MgErr RegisterValue(const Registration &r, const TypeDesc *td, const uInt8 *data) {
  td = TDPSkipNames(td);
  switch (TDCode(td)) {
    case TypeCode::Refnum:
    case TypeCode::Refnum71:
    case TypeCode::Refnum72:
      return RegisterReference(r, *reinterpret_cast<const uInt32 *>(data));
    case TypeCode::Array: {
      if (TDCount(td) != 1) {
        DPrintf("bad event reg array dims");
        return kErrArg;
      }
      const TypeDesc *element = TDPArrayElement(td);
      const UHandle array = *reinterpret_cast<const UHandle *>(data);
      if (!array) return kErrNone;
      const int32 count = *reinterpret_cast<const int32 *>(*array);
      const int32 size = DataSize(element);
      const uInt8 *first = *array + AlignDatum(element, 4);
      MgErr result = kErrNone;
      for (int32 i = 0; i < count; ++i) {
        const MgErr err = RegisterValue(r, element, first + i * size);
        if (result == kErrNone) result = err;
      }
      return result;
    }
    case TypeCode::Cluster: {
      MgErr result = kErrNone;
      ForEachElement(td, [&](const TypeDesc *element, int32 offset) {
        const MgErr err = RegisterValue(r, element, data + offset);
        if (result == kErrNone) result = err;
        return false;
      });
      return result;
    }
    default:
      DPrintf("bad event reginfo");
      return kErrArg;
  }
}

}  // namespace

MgErr DynEventRegister(int32 queueId, int32 source, uInt32 type, int32 level, int32 options, const TypeDesc *td,
                       const void *data, int32 doRegister, uInt32 callbackVI, int32 callbackWord1,
                       int32 callbackWord2, const void *callbackArgs) {
  if (!td || !data) return kErrArg;
  Registration r{queueId, source, type, level, options, doRegister, callbackVI, callbackWord1, callbackWord2, {}};
  if (callbackArgs) std::memcpy(r.callbackArgs, callbackArgs, sizeof r.callbackArgs);
  return RegisterValue(r, td, static_cast<const uInt8 *>(data));
}
