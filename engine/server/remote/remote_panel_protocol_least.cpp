// The least form of the remote front-panel protocol as the application's
// event procedure and idle step see it: no client connects yet, so no
// connection has work, no observer is found up a call chain, and a
// client named by an event no longer exists.
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/main_event_services.h"

void FPPServiceConnections(void) {}

int32 FPPConnectionCount(void) { return 0; }

MgErr FPPReadPendingMsgsForConnection(void * /*connection*/) { return kNCErrPending; }

MgErr FPPWritePendingMsges(void * /*connection*/) { return kNCErrPending; }

void FPPRemoteVIEvent(const WEventRec * /*event*/) {}

void FPPNotify(VI * /*vi*/, const WEventRec * /*event*/) {}

void FPCloseClientInstance(void * /*instance*/) {}

bool FPClientHandOver(void * /*connection*/, int32 /*subCode*/, void * /*data*/) { return false; }

void FPPTimer(void) {}

void *FindRemoteObserverUp(VI * /*vi*/) { return nullptr; }

bool FPPOpenPanelOnClient(void * /*observer*/, VI * /*vi*/) { return true; }

int32 FPPClosePanelOnController(void * /*observer*/, VI * /*vi*/) { return 1; }
