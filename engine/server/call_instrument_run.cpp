// One call of a VI through a reference reserved for running: the
// reference's proxy caller holds one value per connector; the caller's
// inputs are converted into those values by terminal name, the proxy's
// data space is run to its end on this thread, and the values of the
// named outputs are converted back into the caller's.
#include "server/call_instrument_internal.h"

#include "zr/app.h"
#include "zr/app_services.h"
#include "zr/call_by_ref.h"
#include "zr/data_copy.h"
#include "zr/debug.h"
#include "zr/exec.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/terminal_flags.h"
#include "zr/ui_loop.h"
#include "zr/vi.h"
#include "zr/vi_entry_points.h"
#include "zr/vi_ref_param_table.h"
#include "zr/vi_refs.h"
#include "zr/vi_run_procs.h"
#include "zr/vi_server_ops.h"

namespace {
// Where an output goes once the VI has run.
struct OutputRecord {
  const TypeDesc *type;  // the caller's
  void *data;            // the caller's
  int32 slot;
};

// The connector slots of the proxy caller: data pointer and size word each.
struct Slots {
  const TypeDesc *connectors;
  uInt32 *entries;
  void *Data(int32 slot) const { return reinterpret_cast<void *>(uintptr_t(entries[2 * slot])); }
  void Wired(int32 slot) const { entries[2 * slot + 1] &= ~kParamNotWired; }
};

// The slot of a named terminal: -1 after the debug message when there is
// none.
int32 FindSlot(const Slots &slots, ConstPStr name) {
  const int32 slot = ZRTDElementIndexByName(slots.connectors, name, nullptr);
  if (slot < 0) DPrintf("Call Instrument: Param %p not found", name ? name : reinterpret_cast<ConstPStr>(""));
  return slot;
}

MgErr PutInputs(const Slots &slots, int32 count, const CallInstrParam *params) {
  for (int32 i = 0; i < count; ++i) {
    const CallInstrParam &p = params[i];
    const int32 slot = FindSlot(slots, p.name);
    if (slot < 0) return kErrArg;
    if (!(TerminalFlags(slots.connectors, slot) & kTerminalInput)) {
      DPrintf("Call Instrument: Param %p is an indicator", p.name);
      return kErrArg;
    }
    if (p.data && p.type) {
      if (const MgErr err = CopyDataConvert(p.type, NthTDPtr(slots.connectors, slot), p.data, slots.Data(slot), 0))
        return err;
    }
    slots.Wired(slot);
  }
  return kErrNone;
}

// The output records, allocated together: 2 without memory, 1 for an
// unknown name.
MgErr TakeOutputs(const Slots &slots, int32 count, const CallInstrParam *params, OutputRecord **out) {
  *out = nullptr;
  if (count == 0) return kErrNone;
  auto *records = reinterpret_cast<OutputRecord *>(DSNewPClr(sizeof(OutputRecord) * size_t(count)));
  if (!records) return kErrMemFull;
  for (int32 i = 0; i < count; ++i) {
    const int32 slot = FindSlot(slots, params[i].name);
    if (slot < 0) {
      (void)DSDisposePtr(reinterpret_cast<UPtr>(records));
      return kErrArg;
    }
    records[i] = {params[i].type, params[i].data, slot};
    slots.Wired(slot);
  }
  *out = records;
  return kErrNone;
}

MgErr GiveOutputs(const Slots &slots, int32 count, const OutputRecord *records) {
  for (int32 i = 0; i < count; ++i) {
    const OutputRecord &r = records[i];
    if (!r.data || !r.type) continue;
    if (const MgErr err = CopyDataConvert(NthTDPtr(slots.connectors, r.slot), r.type, slots.Data(r.slot), r.data, 0))
      return err;
  }
  return kErrNone;
}

// Runs the prepared proxy data space. On the user-interface execution
// system the run is a nested call: the call-instrument nesting is raised
// (events posted meanwhile wait for it to end) and the main loop's depth
// and tracking are saved around it.
MgErr RunProxy(UPtr ds, Bool32 run) {
  if (!InUIExecSystem()) {
    DPrintf("I'd really expect us to be in the UI thread right now.");
    return RunVISynchronously(ds, nullptr, run);
  }
  ChangeCallInstrNesting(1);
  int32 depth = 0, tracking = 0;
  WSaveLoopState(1, &depth, &tracking, nullptr);
  const MgErr err = RunVISynchronously(ds, nullptr, run);
  WSaveLoopState(0, &depth, &tracking, nullptr);
  ChangeCallInstrNesting(-1);
  return err;
}
}  // namespace

MgErr CallInstrumentRun(uInt32 viRef, int32 inputCount, int32 outputCount, const CallInstrParam *params,
                        Bool32 run) {
  alignas(4) uInt8 connectors[kVIPropBufferSize];
  if (const MgErr err = VIRefGetAttrChecked(viRef, kVIPropConnectorInternal, connectors)) return err;
  void *record = nullptr;
  if (const MgErr err = VIRefGetVIParamTable(viRef, &record)) return err;
  uInt32 *table = ProxyCallerParamTable(record);
  const UHandle dsHandle = static_cast<const ProxyCallerRec *>(record)->dataSpace;
  if (!table || !dsHandle || !*dsHandle) return kErrArg;
  const Slots slots{connectors, table + ZR_PTAB_ENTRIES / 4};

  const int32 count = TDCount(slots.connectors);
  for (int32 slot = 0; slot < count; ++slot) slots.entries[2 * slot + 1] |= kParamNotWired;
  if (const MgErr err = PutInputs(slots, inputCount, params)) return err;
  OutputRecord *outputs = nullptr;
  if (const MgErr err = TakeOutputs(slots, outputCount, params + inputCount, &outputs)) return err;

  MgErr err = PrepVIParamBlock(slots.entries, slots.connectors);
  if (err == kErrNone) {
    const ZRVIRef *ref = ResolveVIRef(viRef);
    StatusLogPrintf("Running: %p", VIName(ref ? ref->vi : nullptr));
    err = RunProxy(*dsHandle, run);
  }
  if (err == kErrNone) err = GiveOutputs(slots, outputCount, outputs);
  if (outputs) (void)DSDisposePtr(reinterpret_cast<UPtr>(outputs));
  return err;
}
