// The diagram's DDE instance, started while diagram code has a callback
// installed.
#include "zr/diagram_dde.h"

#include "platform/dde.h"
#include "zr/debug.h"

namespace {
// Zero means no instance is running; starting and stopping both depend on that test.
uint32_t gDiagramInstance;
DdeTransactionProc gDiagramCallback;

void DiagramDdeStart() {
  DPrintf("Initing diagram DDE instance");
  if (platform::DdeInitialize(&gDiagramInstance, DiagramDdeCallback, platform::CBF_FAIL_EXECUTES) !=
      platform::DMLERR_NO_ERROR) {
    DPrintf("diagram DDE instance not started");
    // Back to zero, so the next LinkDdeCallback with a callback tries the start again.
    gDiagramInstance = 0;
  }
}
}  // namespace

void DiagramDdeStop(void) {
  // DDEServerTerm calls this unconditionally, so a stop with nothing running must do nothing.
  if (!gDiagramInstance) return;
  DPrintf("about to call DdeUninit");
  (void)platform::DdeUninitialize(gDiagramInstance);
  gDiagramInstance = 0;
  DPrintf("done");
}

uintptr_t DiagramDdeCallback(uInt32 type, uInt32 format, uintptr_t conversation, uintptr_t string1, uintptr_t string2,
                             uintptr_t data, uintptr_t data1, uintptr_t data2) {
  if (gDiagramCallback) return gDiagramCallback(type, format, conversation, string1, string2, data, data1, data2);
  // With no callback installed, advise data is still acknowledged and other transactions get 0.
  return type == platform::XTYP_ADVDATA ? platform::DDE_FACK : 0;
}

// Returns 0 even when the start fails; a caller sees the failure only as a zero in *instance.
int32 LinkDdeCallback(DdeTransactionProc callback, uInt32 *instance) {
  gDiagramCallback = callback;
  if (callback && !gDiagramInstance) DiagramDdeStart();
  if (!callback && gDiagramInstance) DiagramDdeStop();
  if (instance) *instance = gDiagramInstance;
  return 0;
}
