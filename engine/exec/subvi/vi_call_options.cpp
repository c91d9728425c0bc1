// What a subVI call asks of its callee beyond running it: the call-option
// bytes from the caller's flags, the indicators copied out at the end of
// the call, and the work handed to the main thread when the call ends.
#include "zr/ds_buffers.h"
#include "zr/debug.h"
#include "zr/fpdco.h"
#include "zr/subvi.h"
#include "zr/update_queue.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
uInt8 &Byte(UPtr ds, int32 offset) { return DSField<uInt8>(ds, offset); }

bool Has(uInt32 f, uInt32 bits) { return (f & bits) != 0; }

// Copies a controller out with its changed byte set; a failure fails the
// call (stage 16) and is reported.
MgErr CopyOutWaiting(UPtr ds, int32 index) {
  FPDCO *c = DSController(ds, index);
  FPDCOTransferHeader *header = FPDCOTransfer(ds, c);
  // Only controllers the panel waits for are copied. The changed byte is set after a successful
  // copy, and CondIndicatorsOut uses it to decide which controllers still need their default.
  if (!header->panelWaiting) return kErrNone;
  const MgErr err = ControllerCopyOut(ds, index, nullptr);
  if (err) {
    QE *entry = DSEntryElement(ds);
    entry->stage = 16;
    ReportRunError(ds, entry, err, -index);
    return err;
  }
  header->changed = 1;
  return kErrNone;
}

bool ValidIndex(UPtr ds, int32 index) { return index >= 0 && index < DSControllerCount(ds); }
}  // namespace

// Derives the three option bytes from the flag word in the caller's parameters. Without a caller
// or parameters the word is taken as 0, which gives needs = 1 and open = suspend = 0.
MgErr ComputeCallOptions(UPtr ds) {
  QE *caller = DSEntryRecord(ds)->caller;
  uInt32 *params = caller ? static_cast<uInt32 *>(caller->params) : nullptr;
  uInt32 scratch = 0;
  // A reference, so the bit cleared further down is cleared in the caller's own parameter table
  // too.
  uInt32 &f = params ? params[ZR_PTAB_FLAGS / 4] : scratch;
  uInt8 &needs = Byte(ds, ZR_DS_NEEDS_STAGE), &open = Byte(ds, ZR_DS_OPEN_PANEL), &suspend = Byte(ds, ZR_DS_SUSPEND);
  if ((f & 0xFFFF) == 0) {
    needs = 1;
    open = suspend = 0;
  } else {
    uInt8 &attention = Byte(ds, ZR_DS_ATTENTION);
    // Cleared before the test, so this bit alone does not lead into the full computation.
    attention &= uInt8(~0x02u);
    if (attention || (f & 0xFFFF0000u)) {
      // With the data space's own option bytes all 0, flags 0x80000001 give needs 1, open 1,
      // suspend 0. Flags 0x10000001 give suspend 1, which forces open to 3 and needs to 1.
      needs = Byte(ds, ZR_DS_KEEP_UPDATING) || Has(f, 0x80000000u | 0x10000000u | 0x00800000u) ? 1 : 0;
      uInt8 o = uInt8((Has(f, 0x20000000u) ? 8 : 0) | (Has(f, 0x80000000u) ? 1 : 0) | (Has(f, 0x00400000u) ? 2 : 0) |
                      Byte(ds, ZR_DS_PANEL_CALL_OPTIONS));
      // Bit 4 of the panel options is kept out of the open byte; it is acted on separately at the
      // end, where it queues the clearing of the indicators.
      o &= uInt8(~4u);
      suspend = uInt8((Has(f, 0x10000000u) ? 1 : 0) | Byte(ds, ZR_DS_SUSPEND_WHEN_CALLED));
      if (suspend) o |= 3;
      open = o;
      if ((open & 1) || suspend) needs = 1;
    } else {
      needs = open = suspend = 0;
    }
    f &= ~0x00200000u;
  }
  Byte(ds, ZR_DS_BUFFERS_RELEASED) = 0;
  if (Byte(ds, ZR_DS_PANEL_CALL_OPTIONS) & 4) (void)UpdateQueueAdd(ds, 0, 0, kUQClearIndicators);
  return kErrNone;
}

// Works in two passes: first the waiting indicators are copied out, then each listed controller
// that is still not marked changed gets its default value. The order matters, as the first pass
// sets the changed bytes the second one tests. The first error ends the call.
MgErr CondIndicatorsOut(UPtr ds) {
  uInt8 &finish = Byte(ds, ZR_DS_FINISH);
  // The bit asks for all indicators instead of the conditional ones, and is used up here so that
  // it applies once.
  if (finish & 0x04) {
    finish &= uInt8(~0x04u);
    for (int32 i = 0; i < DSControllerCount(ds); ++i)
      if (DSController(ds, i)->indicator)
        if (const MgErr err = CopyOutWaiting(ds, i)) return err;
  } else {
    const ControllerList indicators = DSList(ds, kLayoutIndicators);
    int32 conditionals = DSLayout(ds)[kLayoutConditionals];
    // The conditional count comes from the layout separately from the list, so it is capped to
    // keep the loop inside the entries.
    if (conditionals > indicators.count) conditionals = indicators.count;
    for (int32 i = 0; i < conditionals; ++i) {
      const int32 entry = indicators.entries[i];
      if (!(entry & kConditionalBit)) DWarn("why non conditional indicator in this list!!");
      const int32 index = entry & ~kConditionalBit;
      if (ValidIndex(ds, index))
        if (const MgErr err = CopyOutWaiting(ds, index)) return err;
    }
  }
  const ControllerList changed = DSList(ds, kLayoutChanged);
  for (int32 i = 0; i < changed.count; ++i) {
    const int32 entry = changed.entries[i];
    const int32 index = entry & ~kConditionalBit;
    if (!ValidIndex(ds, index)) continue;
    FPDCO *c = DSController(ds, index);
    if (FPDCOTransfer(ds, c)->changed) continue;
    // A nonzero slotOffset locates a pointer in the data space, and the default goes to where that
    // points; otherwise it goes to the controller's own value.
    void *to = c->slotOffset ? DSField<void *>(ds, size_t(c->slotOffset)) : FPDCOData(ds, c, kCopyValue);
    MgErr err = RunCopyProc(ds, c, FPDCOData(ds, c, kCopyDefault), to);
    // The default also goes on to the controller copy for conditional entries, and for the others
    // only if the VI is no subroutine and the needs byte is set.
    if (!err && ((entry & kConditionalBit) || (!Byte(ds, ZR_DS_SUBROUTINE) && Byte(ds, ZR_DS_NEEDS_STAGE))))
      err = ControllerCopyIn(ds, index, nullptr);
    if (err) {
      QE *element = DSEntryElement(ds);
      element->stage = 16;
      ReportRunError(ds, element, err, -index);
      return err;
    }
  }
  return kErrNone;
}

// Returns 0 when finishing work was posted to the main thread and the call must wait for it, 1
// when the call can complete now. Run-end bit 2 counts only with a panel heap: options of 2
// without a panel post nothing by themselves.
int32 QueueCallFinish(UPtr ds) {
  Byte(ds, ZR_DS_FINISH) &= uInt8(~0x02u);
  QE *entry = DSEntryElement(ds);
  if (entry->kind == kQEKindResetting) return 1;
  const uInt8 runEnd = Byte(ds, ZR_DS_RUN_END_OPTIONS);
  const bool panelBound = DSField<void *>(ds, ZR_DS_PANEL_HEAP) != nullptr;
  if ((runEnd & 1) || ((runEnd & 2) && panelBound) || Byte(ds, ZR_DS_DEALLOC_REQUEST) || AnxiousDeallocation()) {
    // Refused, the call completes without the main thread's finishing
    // work rather than parking for an event that never comes.
    return PostRunCode(kRunCodeFinishCall, ds, intptr_t(entry), 0) == kErrNone ? 0 : 1;
  }
  return 1;
}
