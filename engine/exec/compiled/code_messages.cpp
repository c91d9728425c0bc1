// The code messages: the engine's calls into the 20-entry procedure table
// of a data space. Every message first refuses a VI without runnable code
// (`compileBadMask`): Go, Retry, Resume and Reset report it and do
// nothing, the others answer 2. A missing table or entry answers 1.
#include <cstring>

#include "zr/compiled_code.h"
#include "zr/debug.h"
#include "zr/editor.h"
#include "zr/exec.h"
#include "zr/fpdco.h"
#include "zr/memory.h"
#include "zr/printf.h"
#include "zr/type_desc.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr MgErr kErrNoRunnableCode = 2;
constexpr MgErr kErrNoEntry = 1;
constexpr int32 kProcCheck = 9;

typedef void *ProcEntry;

VI *VIOf(UPtr ds) { return ds ? DSField<VI *>(ds, ZR_DS_VI) : nullptr; }
bool CompileBad(UPtr ds) {
  const VI *vi = VIOf(ds);
  return vi && (vi->viFlags & kVICompileBad);
}
ProcEntry *&TableOf(UPtr ds) { return DSField<ProcEntry *>(ds, ZR_DS_PROC_TABLE); }

// The entry as a function of type F, null without table or entry.
template <typename F>
F *EntryOf(UPtr ds, int32 number) {
  ProcEntry *table = TableOf(ds);
  return table ? reinterpret_cast<F *>(table[number]) : nullptr;
}

// Calls entry number with (ds, args...): 2 for a VI without runnable code,
// 1 without table or entry, else the entry's result.
template <typename... Args>
MgErr CallEntry(UPtr ds, int32 number, Args... args) {
  if (!VIOf(ds)) return kErrArg;
  if (CompileBad(ds)) return kErrNoRunnableCode;
  auto *entry = EntryOf<MgErr(UPtr, Args...)>(ds, number);
  return entry ? entry(ds, args...) : kErrNoEntry;
}

// For the messages that return nothing: false (with the DWarn) for a VI
// without runnable code.
bool Runnable(UPtr ds, const char *warning) {
  if (!CompileBad(ds)) return true;
  DWarn("%s", warning);
  return false;
}

bool GetsStandardTable(const VI *vi) {
  switch (vi->kind) {
    case kVIKindUnlisted:
    case kVIKindTopLevel:
    case kVIKindSubVI:
    case kVIKindControl:
    case kVIKindOther:
    case kVIKindTopLevelAlt:
      return true;
    default:
      return IsDialogKindVI(vi);
  }
}

bool GetsDSInit(const VI *vi) { return vi->kind != kVIKindClipboard && vi->kind != kVIKindPanelOnlyOwnDS; }

// VIs saved by engines 0x05008009 to 0x05018000 stored controller types
// without the no-shrink flag, so that buffer release would shrink a
// control's value behind the panel's back. The VI's own data space gets
// the flag back on every controller's value type once it is laid out.
constexpr uInt32 kFirstVersionWithoutNoShrink = 0x05008009;
constexpr uInt32 kLastVersionWithoutNoShrink = 0x05018000;
constexpr uInt8 kTDNoShrinkMask = kTDFlagDefaultBuilt;  // the flag the shrink walk leaves alone

void MarkOldControlsNoShrink(UHandle h) {
  VI *vi = VIOf(*h);
  if (vi->dataSpace != h || vi->fileVersion < kFirstVersionWithoutNoShrink ||
      vi->fileVersion > kLastVersionWithoutNoShrink)
    return;
  for (int32 i = 0; i < DSControllerCount(*h); ++i) {
    auto *td = const_cast<TypeDesc *>(ControllerValueType(*h, DSController(*h, i)));
    if (!td || (td[3] & kTDNoShrinkMask)) continue;
    td[3] |= kTDNoShrinkMask;
    char message[1100];
    SNPrintf(message, int32(sizeof message), "SETTING cleared tdNoShrinkMask in dco %d of \"%z\"", int(i), vi->path);
    DPrintf("%s", message);
  }
}

// The code's own initialiser: the code's start plus the offset in its
// first word.
ProcEntry CodeInitialiser(const VI *vi) {
  if (!vi->code || vi->code->length < sizeof(uInt32)) return nullptr;
  uInt32 offset;
  std::memcpy(&offset, reinterpret_cast<const void *>(vi->code->address), sizeof offset);
  if (offset >= vi->code->length) return nullptr;
  return reinterpret_cast<ProcEntry>(vi->code->address + offset);
}
}  // namespace

MgErr CodeInitCodePtrsMsg(UHandle h) {
  UPtr ds = h ? *h : nullptr;
  VI *vi = VIOf(ds);
  if (!vi) return kErrArg;
  ProcEntry *&table = TableOf(ds);
  if (vi->viFlags & kVICompileBad) {
    if (table) std::memset(table, 0, ZR_DS_PROC_TABLE_ENTRIES * sizeof(ProcEntry));
    return kErrNone;
  }
  if (vi->viFlags2 & kVI2RemoteCopy) {
    DPrintf("CodeInitCodePtrsMsg: \"%p\" is a remote copy, which this engine does not serve", VIName(vi));
    return kErrNoEntry;
  }
  if (vi->kind == kVIKindProxyCaller) {
    if (!table) table = reinterpret_cast<ProcEntry *>(DSNewPClr(ZR_DS_PROC_TABLE_ENTRIES * sizeof(ProcEntry)));
    if (!table) return kErrMemFull;
    FillProxyVIProcs(ds);
    return kErrNone;
  }
  if (!GetsStandardTable(vi)) return kErrNone;
  if (!table) table = reinterpret_cast<ProcEntry *>(DSNewPClr(ZR_DS_PROC_TABLE_ENTRIES * sizeof(ProcEntry)));
  if (!table) return kErrMemFull;
  if (!table[kProcInitialiser]) table[kProcInitialiser] = CodeInitialiser(vi);
  auto *initialiser = reinterpret_cast<void (*)(UPtr)>(table[kProcInitialiser]);
  if (!initialiser) {
    DWarn("CodeInitCodePtrsMsg: proc pointer is NULL");
    return kErrNoEntry;
  }
  initialiser(ds);
  return kErrNone;
}

MgErr CodeInitDSMsg(UHandle h) {
  UPtr ds = h ? *h : nullptr;
  VI *vi = VIOf(ds);
  if (!vi) return kErrArg;
  if (vi->viFlags & kVICompileBad) {
    if (ProcEntry *table = TableOf(ds)) std::memset(table, 0, ZR_DS_PROC_TABLE_ENTRIES * sizeof(ProcEntry));
    return kErrNoRunnableCode;
  }
  if (!GetsDSInit(vi)) return kErrNone;
  const uInt8 priority = uInt8(vi->priority);
  DSField<uInt8>(ds, ZR_DS_START_PRIORITY) = priority;
  DSField<uInt8>(ds, ZR_DS_PRIORITY) = priority;
  DSField<uInt8>(ds, ZR_DS_EXEC_SYSTEM) = uInt8(vi->execSystem);
  DSField<int32>(ds, ZR_DS_SYSTEM_INDEX) = ESysLookup(priority, vi->execSystem);
  const MgErr err = CallEntry(ds, kProcInitLayout);
  if (err == kErrNone) MarkOldControlsNoShrink(h);
  return err;
}

MgErr CodeSetAllDfltMsg(UHandle ds, int32 /*argument: for a target layer*/) {
  return ds ? CallEntry(*ds, kProcSetAllDefaults) : kErrArg;
}

void CodeGoMsg(UPtr ds, QE * /*element*/) {
  if (!Runnable(ds, "compileBadMask set in CodeGoMsg")) return;
  if (auto *go = EntryOf<void(UPtr)>(ds, kProcGo)) go(ds);
}

QE *CodeRetryMsg(UPtr ds, QE * /*element*/) {
  if (!Runnable(ds, "compileBadMask set in CodeRetryMsg")) return nullptr;
  auto *retry = EntryOf<QE *(UPtr)>(ds, kProcRetry);
  return retry ? retry(ds) : nullptr;
}

QE *CodeResumeMsg(UPtr ds, QE * /*element*/) {
  if (!Runnable(ds, "compileBadMask set in CodeResumeMsg")) return nullptr;
  auto *resume = EntryOf<QE *(UPtr)>(ds, kProcResume);
  return resume ? resume(ds) : nullptr;
}

void CodeResetMsg(UPtr ds, QE *element) {
  if (!ds || !Runnable(ds, "compileBadMask set in CodeResetMsg")) return;
  auto *reset = EntryOf<int32(QE *, VIEntryRec *)>(ds, kProcReset);
  if (!reset) return;
  (void)reset(element, DSEntryRecord(ds));
  DSField<int32>(ds, ZR_DS_RESET_RESULT) = 0;
}

MgErr CodeDCOCopyInMsg(UPtr ds, int32 index, int32 argument) {
  return CallEntry(ds, kProcCopyIn, index, reinterpret_cast<const void *>(uintptr_t(uInt32(argument))));
}
MgErr CodeDCOCopyOutMsg(UPtr ds, int32 index, void *buffer) { return CallEntry(ds, kProcCopyOut, index, buffer); }
MgErr CodeReleaseBuffersMsg(UPtr ds) {
  if (!VIOf(ds)) return kErrArg;
  if (CompileBad(ds)) return kErrNoRunnableCode;
  auto *release = EntryOf<void(UPtr)>(ds, kProcReleaseBuffers);
  if (!release) return kErrNoEntry;
  release(ds);
  return kErrNone;
}
MgErr CodeValidateMsg(UPtr ds) { return CallEntry(ds, kProcDefaults); }
MgErr CodeReportErrorMsg(UPtr ds, QE *element, int32 code, int32 source) {
  if (!VIOf(ds)) return kErrArg;
  if (CompileBad(ds)) return kErrNoRunnableCode;
  auto *report = EntryOf<void(UPtr, QE *, int32, int32)>(ds, kProcReportError);
  if (!report) return kErrNoEntry;
  report(ds, element, code, source);
  return kErrNone;
}
MgErr CodeCheckMsg(UPtr ds) {
  const VI *vi = VIOf(ds);
  if (!vi) return kErrArg;
  if (CompileBad(ds)) return kErrNoRunnableCode;
  auto *check = EntryOf<MgErr(UPtr)>(ds, kProcCheck);
  if (check) return check(ds);
  // A VI waiting to be compiled has nothing to check yet.
  return (vi->instrState & kInstrCompileNeeded) ? kErrNone : kErrNoEntry;
}
MgErr CodeControllerDefaultMsg(UPtr ds, int32 index) { return CallEntry(ds, kProcControllerDefault, index, 0); }
MgErr CodeDCONotifyMsg(UPtr ds, int32 index) { return CallEntry(ds, kProcControllerDefault, index, 1); }
MgErr CodeLastReleaseMsg(UPtr ds) {
  if (!VIOf(ds)) return kErrArg;
  if (CompileBad(ds)) return kErrNoRunnableCode;
  auto *last = EntryOf<void(UPtr)>(ds, kProcLastRelease);
  if (!last) return kErrNoEntry;
  last(ds);
  return kErrNone;
}
