// LoadInstrument: one VI of an open resource file becomes a VI record. The
// steps run in a fixed order, each only after the ones before succeeded;
// the first failure sets the load error and the end of the load tears down
// what the stage reached. The load error and the silent flag belong to
// this load: nested loads of subVIs save and restore them.
#include <new>

#include "manager/output/string_output.h"
#include "objheap/heap/objheap_internal.h"
#include "platform/big_endian.h"
#include "zr/debug.h"
#include "zr/headless.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/panel_load.h"
#include "zr/type_mutation.h"
#include "zr/vi.h"
#include "zr/vi_loader.h"
#include "zr/vi_search_path.h"

namespace viload {

int32 VIResourceId(ResRefnum file, ConstPStr name) {
  UHandle h = nullptr;
  if (RGetNamed(file, FourCharTag("RSID"), name, &h) != kErrNone || !h) return 0;
  int32 id = 0;
  if (AZGetHandleSize(h) >= 4) id = int32(platform::LoadBig32(*h));
  (void)RRelease(h);
  return id;
}

namespace {

constexpr int32 kLoadFailedFormat = 81;
constexpr int32 kLoadErrorList = 14547;

// Step 3: a bare record, neither listed nor typed nor published.
VI *NewEmptyRecord() {
  void *memory = AZNewPClr(sizeof(VI));
  return memory ? new (memory) VI() : nullptr;
}

// Step 11: the VI's linker name, one reference held.
bool TakeName(Load &load) {
  LinkerName *name = FindOrCreateLinkerName(load.name, nullptr);
  if (!name) return Fail(kLoadErrMemory);
  ++name->count;
  load.vi->name = name;
  return true;
}

bool RunSteps(Load &load) {
  load.vi = NewEmptyRecord();
  if (!load.vi) return Fail(kLoadErrMemory);
  load.vi->rsrcId = VIResourceId(load.file, load.name);
  if (!ReadSettings(load)) return false;
  // Every stored descriptor of the VI is read at its version.
  (void)SetMutationVersion(load.vi->fileVersion);
  if (!TakeName(load)) return false;
  CheckLinkInfoNames(load);
  // Step 13: the datalog retrieval information of a top-level VI.
  if (LoadVIRetrievalInfo(load.vi) != kErrNone) return Fail(gZRLoadErrorCode ? gZRLoadErrorCode : kLoadErrRetrieval);
  return ReadTypeMapsAndCode(load) && LinkAndActivate(load);
}

// Step 33 on the failure path: the report and the alert.
void ReportFailure(const Load &load, MgErr *errOut) {
  DPrintf("can't load vi:%p, gZRLoadErrorCode = 0x%lx", load.name, static_cast<unsigned long>(gZRLoadErrorCode));
  if (errOut) *errOut = LoadErrorToMgErr(gZRLoadErrorCode);
  // Without a display the alert is a line on standard error, which the
  // engine's no-dialog mode does not silence.
  if ((LoadProgressSilent() && !RunsHeadless()) || (load.flags & kLoadNoAlert)) return;
  const uInt32 version = load.vi ? load.vi->fileVersion : 0;
  LoadSaveErrorAlert(load.name, kLoadFailedFormat, kLoadErrorList, 0, gZRLoadErrorCode, 0, version);
}

}  // namespace
}  // namespace viload

int32 LoadInstrument(Path path, uInt32 loadFlags, ConstPStr name, ResRefnum file, VI **viOut, int32 inLibrary,
                     MgErr *errOut) {
  using namespace viload;
  const int32 savedError = gZRLoadErrorCode;
  const int32 savedSilent = LoadProgressSetSilent(AppNoDialogMode() ? 1 : 0);
  const uInt32 savedMutation = GetMutationVersion();
  gZRLoadErrorCode = 0;
  AZScheduleCompact();
  if (errOut) *errOut = kErrNone;
  TheFileLoadTimingLog().LogPStr("StartLoad", name);

  Load load{path, loadFlags, name, file, inLibrary};
  if (!name || !path) {
    Fail(kLoadErrSettings);
  } else {
    // Nothing a step calls may end the load unreported: an exception fails
    // it like any other step, and the failure path undoes what was built.
    try {
      RunSteps(load);
    } catch (...) {
      Fail(kLoadErrSettings);
    }
  }

  if (load.purgeRaised) (void)SetPurgeability(load.vi, 1);
  if (gZRLoadErrorCode != 0) {
    ReportFailure(load, errOut);
    TearDown(load);
    if (load.status == kLoadStatusPresent || load.status == kLoadStatusLoaded) load.status = kLoadStatusFailed;
  }
  (void)SetMutationVersion(savedMutation);
  gZRLoadErrorCode = savedError;
  (void)LoadProgressSetSilent(savedSilent);
  if (viOut) *viOut = load.vi;
  TheFileLoadTimingLog().LogPStr("Done Load", name);
  return load.status;
}
