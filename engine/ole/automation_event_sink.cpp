// Automation event sinks and the automation refnum jar, as far as this
// platform offers them: no automation object exists, so no sink can be
// registered and no refnum belongs to the jar.
#include "zr/automation.h"

MgErr AutomationEventSinkRegister(int32, void *, void *, uInt32, int32, int32, const int32 *) {
  return kErrNotSupported;
}

Bool32 IsAutomationRefnum(uInt32) { return 0; }
