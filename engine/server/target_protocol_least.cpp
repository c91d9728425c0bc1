// The least form of the host-to-target protocol as the application's event
// procedure and idle step see it: no connection is ever active (the
// exported RTConnectionActive answers 0), so there is nothing to service,
// read or report. The VI server accepts no connections yet.
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/main_event_services.h"

void RTServiceConnection(void) {}

void RZRSetupConnection(int32 target) { DPrintf("RZRSetupConnection %d: the target protocol is not built", int(target)); }

MgErr RTReadNextHeader(void) { return kNCErrPending; }

void RTDisconnect(int32 /*notify*/) {}

void RTFlushOutgoing(void) {}

int32 RTHasOutgoing(void) { return 0; }

void RTProtocolStep(const WEventRec *event) {
  DPrintf("RTProtocolStep %d: the target protocol is not built", int(event->GetI32(16)));
}

bool RTHostQuitsWithTarget(void) { return false; }

void RTTellHostPanel(VI * /*vi*/, int32 /*open*/) {}

int32 VIServerConnectionCount(void) { return 0; }
