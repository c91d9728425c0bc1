// Time-outs of queued operations: the block's occurrence is fired at
// now + time-out by the timer thread and its handler, armed on the thread
// that queued the operation, marks the time-out on the connection and
// processes the connection's events there. The handler's argument, the
// block's cookie of the moment, is set when the time-out is armed: only
// an armed handler runs, so an operation without a time-out leaves it be.
#include "files/net/net_internal.h"
#include "zr/time.h"

MgErr NCArmTimer(NCParamBlock *pb, int32 timeout, uInt16 bit) {
  pb->timeout = timeout;
  pb->timeoutBit = timeout == -1 ? 0 : bit;
  if (timeout <= 0) return kErrNone;
  pb->options |= 0x1;
  // A block without a name, or without a handler (one that could not be
  // remade), cannot be timed.
  if (!pb->hdlr || !pb->cookie) return kErrMemFull;
  if (const MgErr err =
          BindOccurHdlr(pb->hdlr, pb->occ, NCParamBlockCallback, reinterpret_cast<void *>(uintptr_t(pb->cookie))))
    return err;
  if (const MgErr err = OnOccurrence(pb->hdlr, 1)) return err;
  pb->deadline = MilliSecs() + uInt32(timeout);
  if (const MgErr err = OccurAtTime(pb->occ, pb->deadline)) {
    CancelOnOccur(pb->hdlr);
    return err;
  }
  pb->timerArmed = true;
  return kErrNone;
}

void NCDisarmTimer(NCParamBlock *pb) {
  if (!pb->timerArmed) return;
  OccurCancelTime(pb->occ);
  CancelOnOccur(pb->hdlr);
  pb->timerArmed = false;
  // Once the deadline has come the occurrence may have fired and queued a
  // run of the handler that has not happened yet; the block gets a fresh
  // handler so that run cannot reach the block's next operation.
  if (MillisecCmp(MilliSecs(), pb->deadline) >= 0) {
    DeallocOccurHdlr(pb->hdlr);
    pb->hdlr = AllocOccurHdlr(pb->occ, NCParamBlockCallback, reinterpret_cast<void *>(uintptr_t(pb->cookie)));
  }
}

void NCParamBlockCallback(void *cookie) {
  int32 callbackThread = 0;
  {
    ThMutexLock lock(gNC.rights);
    NCParamBlock *pb = nullptr;
    if (!gNC.blocks || MCGetCookieInfo(gNC.blocks, Cookie(uintptr_t(cookie)), &pb) || !pb->timerArmed) return;
    pb->timerArmed = false;
    NCConnRec *c = pb->conn;
    callbackThread = c->callbackThread;
    c->events |= pb->timeoutBit;
    NCProcessEvents(c);
  }
  NCDeliverCallbacks(callbackThread == 1);
}
