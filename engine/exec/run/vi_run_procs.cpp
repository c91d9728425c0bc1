// The standard procedure table of a data space and its small entries:
// retry, resume, buffers, defaults, the controllers' copies in and out,
// and go; and the fixed table of a proxy data space.
#include "zr/data_copy.h"
#include "zr/fpdco.h"
#include "zr/subvi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
typedef void *ProcEntry;

ProcEntry *Table(UPtr ds) { return DSField<ProcEntry *>(ds, ZR_DS_PROC_TABLE); }

template <typename F>
ProcEntry Entry(F *f) {
  return reinterpret_cast<ProcEntry>(f);
}

int32 ReturnZero(UPtr) { return 0; }
void DoNothing(UPtr) {}

// Points the entry element at the layout's retry address and returns it without queueing it.
// ZR_DS_SUSPEND is what makes stage 10 of a call post the suspend code, so it is set again for the
// repeated call.
QE *Retry(UPtr ds) {
  QE *entry = DSEntryElement(ds);
  entry->code = DSCodeBase(ds) + uInt32(DSLayout(ds)[kLayoutRetry]);
  DSField<uInt8>(ds, ZR_DS_PENDING_BREAK) = 0;
  DSField<uInt8>(ds, ZR_DS_SUSPEND) = 1;
  return entry;
}

QE *Resume(UPtr ds) {
  QE *entry = DSEntryElement(ds);
  entry->code = DSCodeBase(ds) + uInt32(DSLayout(ds)[kLayoutResume]);
  DSField<uInt8>(ds, ZR_DS_PENDING_BREAK) = 0;
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    FPDCO *c = DSController(ds, i);
    FPDCOTransferHeader *header = FPDCOTransfer(ds, c);
    // Only indicators on a connector whose panelWaiting mark is set are copied out; a failed copy
    // leaves the changed mark as it was.
    if (!c->indicator || c->connector < 0 || !header->panelWaiting) continue;
    if (ControllerCopyOut(ds, i, nullptr) == kErrNone) header->changed = 1;
  }
  return entry;
}

// Prepares the root element without queueing it. A proxied data space goes before a pending probe:
// with both present the stage is 2, not 23.
void Go(UPtr ds) {
  QE *root = DSRootElement(ds);
  if (DSField<UPtr>(ds, ZR_DS_PROXIED))
    root->stage = 2;
  else if (DSField<QE *>(ds, ZR_DS_PENDING_PROBE))
    root->stage = 23;
  else
    root->stage = 0;
  root->code = uintptr_t(zr_root_clump);
}

MgErr TypeCopyEntry(const TypeDesc *td, const void *source, void *destination) {
  return CopyData(td, source, destination);
}

MgErr SetAllDefaults(UPtr ds) {
  MgErr first = kErrNone;
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    const MgErr err = ControllerDefault(ds, i, 0);
    if (!first) first = err;
  }
  return first;
}

// Proxy entries.
QE *ProxyRetry(UPtr ds) {
  QE *entry = DSEntryElement(ds);
  entry->stage = 0;
  entry->code = uintptr_t(zr_root_clump);
  return entry;
}
// Takes the address from the table, where FillProxyVIProcs puts zr_root_clump; a replaced diagram
// entry is therefore followed here but not by ProxyRetry.
QE *ProxyResume(UPtr ds) {
  QE *entry = DSEntryElement(ds);
  entry->stage = 0;
  entry->code = uintptr_t(Table(ds)[kProcDiagram]);
  return entry;
}
// InitProxyDS returns at once while this byte is set; clearing it makes the next call lay out the
// parameter table again.
void ProxyReleaseBuffers(UPtr ds) { DSField<uInt8>(ds, ZR_DS_BUFFERS_READY) = 0; }
void ProxyReportError(UPtr ds, QE *, int32 code, int32 source) {
  (void)PostRunCode(kRunCodeRunError, ds, code, source);
}
void InstallProxyTable(UPtr ds) { FillProxyVIProcs(ds); }
// The proxy is reset, then the data space it stands for, with the same
// element.
int32 ProxyReset(QE *element, VIEntryRec *record) {
  const int32 started = ResetDS(element, record);
  if (UPtr proxied = DSField<UPtr>(VIEntryDataSpace(record), ZR_DS_PROXIED)) CodeResetMsg(proxied, element);
  return started;
}
bool IsSubroutineVI(UPtr ds) {
  const VI *vi = DSOwnerVI(ds);
  return vi && (vi->viFlags & kVISubroutine);
}
}  // namespace

// A list's offset is in the word after its count, except for the indicators, which have an offset
// word elsewhere. A count or offset of zero or below gives an empty list with a null pointer, so
// loops must go by the count. The entries lie inside the data space itself.
ControllerList DSList(UPtr ds, int32 countWord) {
  const int32 *layout = DSLayout(ds);
  const int32 offsetWord = countWord == kLayoutIndicators ? kLayoutIndicatorOffset : countWord + 1;
  const int32 count = layout[countWord];
  const int32 offset = layout[offsetWord];
  if (count <= 0 || offset <= 0) return {0, nullptr};
  return {count, reinterpret_cast<const int32 *>(ds + offset)};
}

extern "C" MgErr ControllerCopyIn(UPtr ds, int32 index, const void *source) {
  if (index < 0 || index >= DSControllerCount(ds)) return kErrArg;
  FPDCO *c = DSController(ds, index);
  int32 type = kFPDCOWriteBoth;
  if (!source) {
    source = c->slotOffset ? DSField<const void *>(ds, size_t(c->slotOffset)) : FPDCOData(ds, c, kCopyValue);
    // A forced write wins; next, a control with a copyOut conversion is written to both sides; the
    // rest, such as an indicator that is not forced, get the diagram write.
    type = c->forcedWrite ? kFPDCOWriteForced : (!c->indicator && c->copyOut ? kFPDCOWriteBoth : kFPDCOWriteDiagram);
  }
  // The conversion is compiled code at an offset from the code base. It runs before the write, so
  // its failure leaves the write undone. The default copy, which ControllerDefault passes as
  // source, is written without conversion.
  if (c->copyIn && source != FPDCOData(ds, c, kCopyDefault)) {
    typedef MgErr (*Conversion)(UPtr, const void *);
    if (const MgErr err = reinterpret_cast<Conversion>(DSCodeBase(ds) + uInt32(c->copyIn))(ds, source)) return err;
  }
  return FPDCOWrite(ds, index, source, type);
}

extern "C" MgErr ControllerCopyOut(UPtr ds, int32 index, void *destination) {
  if (index < 0 || index >= DSControllerCount(ds)) return kErrArg;
  FPDCO *c = DSController(ds, index);
  int32 mode = kFPDCOReadAlways;
  if (!destination) {
    // For a control on a connector that does not keep its slot, the slot is first aimed at the
    // kCopyExt data; the destination is then taken from the slot, so the read lands there.
    if (c->slotOffset && c->connector >= 0 && !c->indicator && !c->keepSlot)
      DSField<UPtr>(ds, size_t(c->slotOffset)) = FPDCOData(ds, c, kCopyExt);
    destination = c->slotOffset ? DSField<void *>(ds, size_t(c->slotOffset)) : FPDCOData(ds, c, kCopyValue);
    mode = kFPDCOReadDiagram;
  }
  const MgErr err = FPDCORead(ds, index, destination, mode);
  if (err == kErrNone && mode == kFPDCOReadDiagram && c->copyOut) {
    typedef MgErr (*Conversion)(UPtr, const void *);
    return reinterpret_cast<Conversion>(DSCodeBase(ds) + uInt32(c->copyOut))(ds, destination);
  }
  return err;
}

// The two modes copy in opposite directions. With all zero, the controller's default becomes its
// value. Otherwise its value becomes the default in the data spaces of the VI's clone chain, which
// relies on an index naming the same controller in each of them.
extern "C" MgErr ControllerDefault(UPtr ds, int32 index, int32 all) {
  if (index < 0 || index >= DSControllerCount(ds)) return kErrArg;
  FPDCO *c = DSController(ds, index);
  if (!all) return ControllerCopyIn(ds, index, FPDCOData(ds, c, kCopyDefault));
  const VI *vi = DSOwnerVI(ds);
  MgErr err = kErrNone;
  for (UHandle h = vi ? vi->dataSpace : nullptr; h && *h; h = DSField<UHandle>(*h, ZR_DS_NEXT_CLONE)) {
    UPtr other = *h;
    FPDCO *oc = DSController(other, index);
    err = RunCopyProc(ds, c, FPDCOData(ds, c, kCopyValue), FPDCOData(other, oc, kCopyDefault));
    if (err == kErrNone && DSField<uInt8>(ds, ZR_DS_SUBROUTINE) && c->fifthCopy)
      err = RunCopyProc(other, oc, FPDCOData(other, oc, kCopyDefault), FPDCOData(other, oc, kCopyExt));
  }
  return err;
}

extern "C" void ReleaseDSBuffers(UPtr ds) {
  uInt8 &ready = DSField<uInt8>(ds, ZR_DS_BUFFERS_READY);
  if (!ready) return;
  ready = 0;
  for (int32 i = 0; i < DSControllerCount(ds); ++i) FPDCOInit(ds, DSController(ds, i), false);
}

extern "C" MgErr SetDefaultsAndShow(UPtr ds) {
  MgErr first = kErrNone;
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    const MgErr err = ControllerDefault(ds, i, 0);
    if (!first) first = err;
  }
  // A second pass, so that the defaults have been tried for all controllers before the first value
  // is written out. An error stops neither pass; the first one is returned.
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    FPDCO *c = DSController(ds, i);
    const MgErr err = FPDCOWrite(ds, i, FPDCOData(ds, c, kCopyValue), kFPDCOWriteForced);
    if (!first) first = err;
  }
  return first;
}

extern "C" void FillStdVIProcs(UPtr ds) {
  ProcEntry *table = ds ? Table(ds) : nullptr;
  if (!table) return;
  table[kProcRunProc] = Entry(NormalVIRunProc);
  table[kProcRetry] = Entry(Retry);
  table[kProcResume] = Entry(Resume);
  table[kProcReportError] = Entry(ReportRunError);
  table[kProcControllerDefault] = Entry(ControllerDefault);
  table[kProcSetAllDefaults] = Entry(SetAllDefaults);
  table[kProcTypeCopy] = Entry(TypeCopyEntry);
  table[kProcCopyIn] = Entry(ControllerCopyIn);
  table[kProcCopyOut] = Entry(ControllerCopyOut);
  table[kProcGo] = Entry(Go);
  // Unlike the slots assigned above, these keep an entry that is already there, so a data space
  // can bring its own.
  const struct {
    int32 entry;
    ProcEntry proc;
  } ifEmpty[] = {{kProcReleaseBuffers, Entry(ReleaseDSBuffers)},
                 {kProcInitLayout, Entry(InitDSLayout)},
                 {kProcDefaults, Entry(SetDefaultsAndShow)},
                 {7, Entry(ReturnZero)},
                 {9, Entry(ReturnZero)},
                 {10, Entry(ReturnZero)},
                 {kProcLastRelease, Entry(DoNothing)}};
  for (const auto &e : ifEmpty)
    if (!table[e.entry]) table[e.entry] = e.proc;
  // A subroutine's empty reset slot stays empty, so a call through it must allow for null.
  if (!table[kProcReset] && !IsSubroutineVI(ds)) table[kProcReset] = Entry(ResetDS);
}

void FillProxyVIProcs(UPtr ds) {
  ProcEntry *table = ds ? Table(ds) : nullptr;
  if (!table) return;
  // Each slot first gets an entry that answers zero, so none is left null; the assignments below
  // must come after this loop or it would overwrite them.
  for (int32 i = 0; i < ZR_DS_PROC_TABLE_ENTRIES; ++i) table[i] = Entry(ReturnZero);
  table[kProcRunProc] = Entry(NormalVIRunProc);
  table[kProcRetry] = Entry(ProxyRetry);
  table[kProcResume] = Entry(ProxyResume);
  table[kProcReset] = Entry(ProxyReset);
  table[kProcReleaseBuffers] = Entry(ProxyReleaseBuffers);
  table[kProcInitLayout] = Entry(InitProxyDS);
  table[kProcReportError] = Entry(ProxyReportError);
  table[kProcDiagram] = Entry(zr_root_clump);
  table[kProcInitialiser] = Entry(InstallProxyTable);
  table[kProcLastRelease] = Entry(DoNothing);
  table[kProcGo] = Entry(Go);
}
