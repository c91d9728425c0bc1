// Preparing a call by reference (routine 625): the recursion check over
// the chain of callers, then the call's parameter table made from the
// node's, with the in-place pairs of the callee's connectors resolved and
// unwired outputs pointed at the callee's own data.
#include "zr/call_by_ref.h"

#include <cstring>

#include "zr/debug.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "zr/terminal_flags.h"
#include "zr/type_desc.h"
#include "zr/vi.h"
#include "zr/vi_run_procs.h"
#include "zr/vi_server_ops.h"

namespace {
constexpr uInt32 kCallResumedBit = 0x00800000;
constexpr int32 kHeaderWords = ZR_PTAB_ENTRIES / 4;

// The data space that called ds: its entry record's caller. The root
// element stands for "no caller" (it is the data space's own element).
UPtr CallerOf(UPtr ds, bool *hasCaller) {
  const QE *caller = DSEntryRecord(ds)->caller;
  *hasCaller = caller != nullptr;
  return caller ? caller->dataSpace : nullptr;
}

// Whether a call from caller into the data space callee (of VI calleeVI)
// would enter a VI already running in the chain.
bool Recursive(UPtr caller, UPtr callee, const VI *calleeVI) {
  UPtr ds = caller;
  bool hasCaller = false;
  for (;;) {
    if (DSOwnerVI(ds) == calleeVI) return !(ds == caller && ds != callee);
    UPtr up = CallerOf(ds, &hasCaller);
    if (!up || up == ds) break;
    ds = up;
  }
  return hasCaller && ds == callee;
}

void PairTerminals(const TypeDesc *fn, int32 count, UPtr callee, uInt32 *node, uInt32 *call) {
  uInt32 *const nodeEntries = node + kHeaderWords;
  uInt32 *const callEntries = call + kHeaderWords;
  const uInt32 *const own = DSField<uInt32 *>(callee, ZR_DS_PARAM_TABLE);
  for (int32 i = 0; i < count; ++i) {
    const uInt16 f = TerminalFlags(fn, i);
    if ((f & kTerminalInput) && (f & kTerminalPaired)) {
      const int32 o = f & kTerminalPartnerMask;
      if (o >= count) continue;
      if (!(TerminalFlags(fn, o) & kTerminalInput) && !(nodeEntries[2 * i + 1] & kParamKeepOwn) &&
          (nodeEntries[2 * o + 1] & kParamNotWired))
        callEntries[2 * o] = callEntries[2 * i];
      else
        callEntries[2 * i] = callEntries[2 * o];
      continue;
    }
    if (!(f & kTerminalInput) && (nodeEntries[2 * i + 1] & kParamNotWired) && !(f & kTerminalInPlace) &&
        !TerminalPairedByAnother(fn, count, i)) {
      if (own) {
        const uInt32 *entry = own + kHeaderWords + 2 * i;
        callEntries[2 * i] = entry[0] + (entry[1] & kParamOffsetMask);
      }
      callEntries[2 * i + 1] = kParamCalleeData;
    }
  }
}
}  // namespace

const TypeDesc *VIConnectorType(const VI *vi) {
  const UHandle pane = vi ? vi->connPane : nullptr;
  const TypeDesc *cluster = pane && *pane ? TDPSkipNames(*pane) : nullptr;
  if (!cluster || TDCode(cluster) != uInt8(TypeCode::Cluster) || TDCount(cluster) < 1) return nullptr;
  const TypeDesc *fn = TDPSkipNames(NthTDPtr(cluster, 0));
  return TDCode(fn) == uInt8(TypeCode::FunctionType) ? fn : nullptr;
}

const TypeDesc *DSConnectorType(UPtr ds) { return VIConnectorType(DSOwnerVI(ds)); }

extern "C" void CBRPrepareCall(uInt32 viRef, UHandle callee, UPtr caller, uInt32 *callTable, uInt32 *nodeTable) {
  if (nodeTable[ZR_PTAB_TAG / 4] != kTagPTAB) DWarn("CBRPrepareCall: unrecognizable VIParamTable");
  auto *record = reinterpret_cast<CallByRefRecord *>(uintptr_t(nodeTable[ZR_PTAB_WORD6 / 4]));
  UPtr calleeDS = *callee;
  if (Recursive(caller, calleeDS, DSField<VI *>(calleeDS, ZR_DS_VI))) {
    (void)VIRefFinishNativeCall(viRef);
    record->error = kErrRecursiveCallByRef;
    return;
  }
  record->viRef = viRef;
  const TypeDesc *fn = DSConnectorType(calleeDS);
  const int32 count = fn ? TDCount(fn) : 0;
  std::memcpy(callTable, nodeTable, ZR_PTAB_ENTRIES + 8 * size_t(count));
  nodeTable[ZR_PTAB_FLAGS / 4] &= ~kCallResumedBit;
  if (fn) PairTerminals(fn, count, calleeDS, nodeTable, callTable);
  record->error = kErrNone;
}

void FillCallByRefRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotCBRPrepareCall, RoutineAddress(CBRPrepareCall)},
      {kSlotVIRefFinishNativeCall, RoutineAddress(VIRefFinishNativeCall)},
  };
  PutSlotRoutines(table, slots);
}
