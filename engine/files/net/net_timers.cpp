// Time-outs of queued operations: the block's occurrence is fired at
// now + time-out by the timer thread and its handler, armed on the thread
// that queued the operation, marks the time-out on the connection and
// processes the connection's events there. The handler's argument, the
// block's cookie of the moment, is set when the time-out is armed: only
// an armed handler runs, so an operation without a time-out leaves it be.
//
// Arming runs with the rights lock held. The occurrence layer runs a
// handler at once, on the arming thread, when the handler's occurrence is
// gone; that run must not take the rights lock again, so the handler
// does nothing on a thread that is arming, and the arming fails with the
// layer's error instead. The block then drops the dead occurrence and its
// handler and makes both anew when it is next timed.
#include "files/net/net_internal.h"
#include "zr/time.h"

namespace {
thread_local bool tArming = false;
}  // namespace

MgErr NCMakeTimer(NCParamBlock *pb) {
  if (!pb->occ && !(pb->occ = AllocOccur())) return kErrMemFull;
  if (!pb->hdlr && !(pb->hdlr = AllocOccurHdlr(pb->occ, NCParamBlockCallback, nullptr))) return kErrMemFull;
  return kErrNone;
}

MgErr NCArmTimer(NCParamBlock *pb, int32 timeout, uInt16 bit) {
  pb->timeout = timeout;
  pb->timeoutBit = timeout == -1 ? 0 : bit;
  if (timeout <= 0) return kErrNone;
  // A block without a name cannot be timed.
  if (!pb->cookie) return kErrMemFull;
  if (const MgErr err = NCMakeTimer(pb)) return err;
  if (const MgErr err =
          BindOccurHdlr(pb->hdlr, pb->occ, NCParamBlockCallback, reinterpret_cast<void *>(uintptr_t(pb->cookie))))
    return err;
  tArming = true;
  const MgErr armed = OnOccurrence(pb->hdlr, 1);
  tArming = false;
  if (armed == kErrOccurGone) {
    (void)DeallocOccurHdlr(pb->hdlr);
    pb->hdlr = 0;
    pb->occ = 0;
  }
  if (armed) return armed;
  if (const MgErr err = OccurAtTime(pb->occ, MilliSecs() + uInt32(timeout))) {
    CancelOnOccur(pb->hdlr);
    return err;
  }
  pb->timerArmed = true;
  return kErrNone;
}

void NCDisarmTimer(NCParamBlock *pb) {
  if (!pb->timerArmed) return;
  OccurCancelTime(pb->occ);
  // Once the deadline has come the occurrence may have fired and queued a
  // run of the handler that has not happened yet: it is taken back, so
  // that it cannot reach the block's next operation.
  (void)WithdrawOnOccur(pb->hdlr);
  pb->timerArmed = false;
}

void NCParamBlockCallback(void *cookie) {
  if (tArming) return;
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
