// Closing a connection: a published Bluetooth service is taken back, its
// pending operations complete with 66 (those their callers wait for end
// their waits with it), a listener's accepted but unclaimed connections
// are closed first, and the record goes back to the free list.
#include "files/net/net_internal.h"

void NCCloseLocked(NCConnRec *c) {
  c->closing = true;
  NCBtUnregisterService(c);
  NCCloseSocket(c);
  if (c->state & kNCListener) {
    while (NCConnRec *a = c->pbRead ? c->pbRead->acceptedHead : nullptr) {
      c->pbRead->acceptedHead = a->nextAccepted;
      NCCloseLocked(a);
    }
    if (NCParamBlock *pb = c->pbRead) {
      c->pbRead = nullptr;
      // An armed wait completes through the listen block itself; an idle
      // one is simply released.
      NCQueueCallback(pb, kNCEvtAccept, kNCErrClosed);
    }
  } else if (NCParamBlock *pb = c->pbRead) {
    c->pbRead = nullptr;
    // A block its caller waits for is finished by the waiter.
    if (!pb->callerWaits) NCQueueCallback(pb, c->kind == kNCStream ? kNCEvtRead : kNCEvtReadFrom, kNCErrClosed);
  }
  if (NCParamBlock *pb = c->pbWrite) {
    c->pbWrite = nullptr;
    if (!pb->callerWaits)
      NCQueueCallback(pb, (c->state & kNCConnectPending) ? kNCEvtConnect : kNCEvtWrite, kNCErrClosed);
  }
  NCFreeConn(c);
}

MgErr NCClose(NCConnID conn) {
  if (const MgErr err = NCEnsureInit()) return err;
  int32 callbackThread;
  {
    ThMutexLock lock(gNC.rights);
    NCConnRec *c = NCFindConn(conn);
    if (!c) return kErrArg;
    callbackThread = c->callbackThread;
    NCCloseLocked(c);
  }
  NCDeliverCallbacks(callbackThread == 1);
  return kErrNone;
}

MgErr NCCloseConn(NCConnID conn) { return NCClose(conn); }
