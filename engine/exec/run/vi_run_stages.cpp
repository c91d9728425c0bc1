// NormalVIRunProc, entry 0 of the standard table: an element's stage
// byte chooses the stage; the root element's stages start and end runs,
// the entry element's drive a subVI call.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"
#include "zr/vi_run_procs.h"

extern "C" uintptr_t NormalVIRunProc(UPtr ds, QE *qe) {
  const uInt8 stage = qe->dataSpace == ds ? qe->stage : 1;
  switch (stage) {
    case 1:
      DWarn("NormalVIRunProc kcProcCallStage!!");
      return 0;
    case 3:
      DWarn("NormalVIRunProc kcProcRunningStage");
      return 0;
    case 4:
      DWarn("NormalVIRunProc kcProcReturnStage");
      return 0;
    default:
      break;
  }
  return qe == DSEntryElement(ds) ? RunCallStage(ds, qe) : RunRootStage(ds, qe);
}
