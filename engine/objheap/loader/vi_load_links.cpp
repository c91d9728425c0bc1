// The second half of a load: the data space's links, the template mark,
// the tags, the subVIs' link info and the data-sharing bindings, then the
// code bound to its data space and activated, and the VI entered into the
// VI list (steps 20 to 32 of LoadInstrument).
#include "manager/output/string_output.h"
#include "objheap/heap/objheap_internal.h"
#include "zr/compiled_code.h"
#include "zr/data_sharing.h"
#include "zr/ds_buffers.h"
#include "zr/editor.h"
#include "zr/exec_abi.h"
#include "zr/files.h"
#include "zr/link_info.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/panel_load.h"
#include "zr/panel_windows.h"
#include "zr/server.h"
#include "zr/vi.h"
#include "zr/vi_data_space.h"
#include "zr/vi_loader.h"
#include "zr/vi_run.h"
#include "zr/vi_search_path.h"

namespace viload {
namespace {

constexpr uInt32 kBindingsType = FourCharTag("DsEL");
constexpr uInt32 kTemplateVI = FourCharTag("sVIN");
constexpr uInt32 kTemplateControl = FourCharTag("sVCC");
constexpr int32 kOpenModeTemplates = 3;
constexpr uInt32 kKeepsRunStateShown = 0x8041001Fu;

bool GoesOn(int32 status) { return status == kLoadStatusStop || status == kLoadStatusGoOn; }

uInt32 VIClass(const VI *vi) { return vi->kind == kVIKindControl ? kLinkControl : kLinkVI; }

void Dispose(UHandle &h) {
  if (h) AZDisposeHandle(h);
  h = nullptr;
}

// Step 20.
bool LinkDataSpace(Load &load) {
  VI *vi = load.vi;
  if (load.dsLinks && !load.RemoteCopy() && !load.Dialog()) {
    if (vi->code) {
      LinkClearUnboundFunction();
      const int32 status =
          AddLinkInfo(vi->dataSpace, kLinkDataSpace, load.dsLinks, vi->path, int32(load.flags & kLoadLinkFlagsMask));
      if (GoesOn(status)) load.status = status;
      // Without its public (a block that names a public present already,
      // or no memory to make one) nobody can reach the data space.
      const int32 failure = LinkUnboundFunction()                    ? kLoadErrUnboundFunction
                            : !LinkDataSpacePublic(vi->dataSpace) ? kLoadErrDataSpaceLinks
                                                                    : 0;
      if (failure) {
        Dispose(load.dsLinks);
        load.stage = kStageDataSpace;
        return Fail(failure);
      }
    } else if (LinkPublishDataSpace(vi, vi->dataSpace) != kErrNone) {
      Dispose(load.dsLinks);
      return Fail(kLoadErrMemory);
    }
  }
  Dispose(load.dsLinks);
  load.stage = kStageDataSpace;
  return true;
}

// Step 21.
void MarkTemplate(VI *vi, ConstPStr name) {
  const uInt32 extension = PStrHasRezExt(name);
  bool isTemplate = false;
  if (vi->kind == kVIKindTopLevel || vi->kind == kVIKindSubVI || vi->kind == kVIKindTopLevelAlt)
    isTemplate = extension == kTemplateVI;
  else if (vi->kind == kVIKindControl)
    isTemplate = extension == kTemplateControl;
  if (isTemplate)
    vi->viFlags2 |= kVI2Template;
  else
    vi->viFlags2 &= ~kVI2Template;
}

// Step 22: whether the panel heap is loaded with the VI.
bool PanelHeapNow(const Load &load) {
  const VI *vi = load.vi;
  return (load.flags & (kLoadOpenPanel | kLoadPanelHeap)) || (vi->viFlags & (kVIShowPanelOnOpen | 0x100)) ||
         (vi->instrState & 0x20019000u) || (vi->execState & 0xF) == kExecStateBad ||
         (AppOpenMode() == kOpenModeTemplates && VIIsTemplate(vi)) || RTIsEmbeddedTarget();
}

bool LoadPanelHeap(Load &load) {
  if (!PanelHeapNow(load)) return true;
  int32 status = 0;
  if (LoadVIHeap(load.vi, kObjHeapFrontPanel, load.vi->rsrcId, load.file, kLoadErrPanelLinks, &status) != kErrNone) {
    DPrintf("error calling LoadVIHeap(1) in LoadInstrument");
    return Fail(gZRLoadErrorCode ? gZRLoadErrorCode : kLoadErrPanelHeap);
  }
  if (GoesOn(status)) load.status = status;
  return true;
}

// Steps 23 to 25: tags, the subVIs' link info, the data-sharing bindings.
bool ReadTagsLinksAndBindings(Load &load) {
  VI *vi = load.vi;
  if (VITagsReadFromFile(vi, load.file, vi->rsrcId) != kErrNone) {
    DPrintf("Error Loading VI Tags from LoadInstrument");
    return Fail(kLoadErrSettings);
  }
  if (vi->kind != kVIKindUnlisted) {
    const MgErr err = DetachLinkInfo(load, kLinkInfoVIType, &load.viLinks);
    if (err != kErrNone) return Fail(err == kErrMemFull ? kLoadErrMemory : kLoadErrVILinks);
  }
  if (load.hasBindings) {
    UHandle bindings = nullptr;
    if (RGet(load.file, kBindingsType, vi->rsrcId, &bindings) != kErrNone || !bindings) return Fail(kLoadErrBindings);
    DataSharingLoadBindings(vi, bindings);
    (void)RRelease(bindings);
  }
  return true;
}

// Step 26: the subVIs, once the file is closed.
bool LoadSubVIs(Load &load) {
  VI *vi = load.vi;
  CloseLoadFile(load);
  TheFileLoadTimingLog().LogPStr("LoadSubVIs", load.name);
  bool published = true;
  if (load.viLinks && !load.RemoteCopy() && !load.Dialog()) {
    const int32 status = AddLinkInfo(vi, VIClass(vi), load.viLinks, vi->path, int32(load.flags & kLoadLinkFlagsMask));
    if (GoesOn(status)) load.status = status;
    // A block that named a public another VI holds leaves this VI
    // unreachable by name: it fails as an unreadable 'LIvi'.
    published = FindLinkObj(load.name, VIClass(vi), vi) != nullptr;
  }
  Dispose(load.viLinks);
  TheFileLoadTimingLog().LogPStr("Done LoadSubVIs", load.name);
  return published || Fail(kLoadErrVILinks);
}

// After the subVIs loaded: a subVI data space the data space's links name
// that is still not there leaves a call that would enter no data space
// (its slot is clear); the VI is broken, as for a subVI call that could
// not be bound.
void CheckSubVIDataSpaces(VI *vi) {
  const LinkObj *pub = vi->dataSpace ? LinkDataSpacePublic(vi->dataSpace) : nullptr;
  for (int32 i = 0; pub && i < LinkObjRefCount(pub); ++i) {
    const LinkRef *ref = LinkObjRefAt(pub, i);
    if (ref->linkClass == kLinkDataSpace && !ref->target) {
      vi->viFlags |= kVIBadSubVI;
      VIRefreshStateDisplay(vi);
      return;
    }
  }
}

// The code messages that ready a data space: its procedure table first,
// which the data-space initialisation calls into. Code whose procedures
// cannot be set up, or whose data-space initialisation fails, cannot run:
// the VI's code is marked bad (its procedure table is cleared, so nothing
// calls into it) and the VI shows as broken. Code that sets no
// data-space initialiser (the message answers "no entry") has nothing to
// initialise.
void InitCodeAndDataSpace(VI *vi, UHandle ds) {
  constexpr MgErr kNoEntry = 1;
  const char *failed = nullptr;
  if (CodeInitCodePtrsMsg(ds) != kErrNone)
    failed = "CodeInitCodePtrsMsg";
  else if (const MgErr err = CodeInitDSMsg(ds); err != kErrNone && err != kNoEntry)
    failed = "CodeInitDSMsg";
  if (!failed) return;
  DPrintf("%s failed in LoadInstrument", failed);
  vi->viFlags |= kVICompileBad;
  (void)CodeInitCodePtrsMsg(ds);
  VIRefreshStateDisplay(vi);
}

// Step 28: the data space bound to the VI and its code made ready. A VI
// without a data space has nothing to bind, yet its subVIs are loaded.
bool ActivateCode(Load &load) {
  VI *vi = load.vi;
  UHandle ds = vi->dataSpace;
  if (ds) {
    if (InitDataSpace(ds) != kErrNone) return Fail(kLoadErrMemory);
    const bool messages = LoaderCodeMessages();
    if (load.RemoteCopy()) {
      if (vi->code || load.headerMismatch) DInternalWarn("remote copy with code in LoadInstrument");
      if (messages) InitCodeAndDataSpace(vi, ds);
    } else if (vi->code && !load.headerMismatch) {
      CodeActivate(vi->code, *ds);
      if (messages) InitCodeAndDataSpace(vi, ds);
      if (vi->fpHeap) DSAttachPanel(*ds, vi->fpHeap, true, 0);
    } else if (!load.Dialog()) {
      vi->instrState |= kInstrNeedsCompiling;
    }
  }
  load.stage = kStageSubVIs;
  return true;
}

// Step 29.
void RefreshRunStates(VI *vi) {
  if ((vi->execState & 0xF) == kExecStateBad) return;
  if (!(vi->viFlags & kKeepsRunStateShown) && !(vi->instrState & 0x13000)) return;
  VIRefreshStateDisplay(vi);
  for (int32 i = 0; i < vi->callers.Count(); ++i) VIRefreshStateDisplay(*vi->callers.At(i));
}

// Step 32's panel: opened unless the caller forbids it.
void OpenPanel(const Load &load) {
  VI *vi = load.vi;
  if ((load.flags & kLoadNeverOpenPanel) || !vi->fpHeap) return;
  if (!(load.flags & kLoadOpenPanel) && !(vi->viFlags & kVIShowPanelOnOpen)) return;
  int32 state = 0;
  if ((load.flags & kLoadOpenPanel) && (vi->viFlags & kVIRunWhenOpened))
    state = 1;
  else if (load.flags & kLoadPanelStateTwo)
    state = 2;
  if (TargetHostConnected() && !(load.flags & kLoadPanelHeap)) state = 0;
  (void)OpenFrontPanel(vi, state, 0, 1);
}

// Step 32.
void Finish(Load &load) {
  VI *vi = load.vi;
  if (load.reentrant && !load.RemoteCopy()) LinkRepatchReentrant(vi, 1);
  if (vi->kind != kVIKindUnlisted && !load.Dialog()) {
    AddToTestSet(vi);
    (void)SetPurgeability(vi, 0);
    load.purgeRaised = true;
  }
  vi->viFlags3 &= ~0x400u;
  OpenPanel(load);
  if (vi->fpHeap) (void)PanelPostLoadStep(vi);
  if (vi->instrState & 0x20) vi->viFlags |= 0x40000;
  if (AppOpenMode() == kOpenModeTemplates && VIIsTemplate(vi)) {
    FDestroyPath(&vi->path);
    LinkRefreshVIPublics(vi);
  }
}

}  // namespace

bool LinkAndActivate(Load &load) {
  VI *vi = load.vi;
  if (!LinkDataSpace(load)) return false;
  MarkTemplate(vi, load.name);
  if (!LoadPanelHeap(load) || !ReadTagsLinksAndBindings(load) || !LoadSubVIs(load)) return false;
  CheckSubVIDataSpaces(vi);
  // Step 27.
  if ((vi->instrState & 0x40000) && !(vi->viFlags & kKeepsRunStateShown)) vi->instrState |= kInstrCompileNeeded;
  if (!ActivateCode(load)) return false;
  RefreshRunStates(vi);
  // Step 30.
  if (vi->fpHeap && FixUpPanelHeapAfterLoad(vi) != kErrNone) return Fail(kLoadErrPanelTypes);
  // Step 31: a stopped subVI load fails this VI without an alert.
  if (load.status == kLoadStatusStop) {
    (void)LoadProgressSetSilent(1);
    return Fail(kLoadErrMemory);
  }
  Finish(load);
  return true;
}

}  // namespace viload
