// Socket notifications and event processing. A notification sets event
// bits on its connection; the events are then processed at once on the
// network thread (callback-thread connections) or by the poll handler on
// the thread that started the layer, which takes the connections that
// notifications queued for it (so connections without events cost it
// nothing). Processing finishes what the events allow: a pending connect,
// an accept, a pending read, a pending write.
#include <climits>

#include "files/net/net_internal.h"
#include "platform/net/socket_notifier.h"
#include "zr/debug.h"

namespace {
void QueueForPollHandler(NCConnRec *c) {
  if (c->queued) return;
  c->queued = true;
  c->nextQueued = nullptr;
  if (gNC.queuedTail)
    gNC.queuedTail->nextQueued = c;
  else
    gNC.queuedHead = c;
  gNC.queuedTail = c;
}

NCConnRec *TakeQueued() {
  NCConnRec *c = gNC.queuedHead;
  if (!c) return nullptr;
  gNC.queuedHead = c->nextQueued;
  if (!gNC.queuedHead) gNC.queuedTail = nullptr;
  c->queued = false;
  c->nextQueued = nullptr;
  return c;
}
}  // namespace

void NCForgetQueued(NCConnRec *c) {
  if (!c->queued) return;
  NCConnRec *previous = nullptr;
  for (NCConnRec **link = &gNC.queuedHead; *link; previous = *link, link = &(*link)->nextQueued) {
    if (*link != c) continue;
    *link = c->nextQueued;
    if (gNC.queuedTail == c) gNC.queuedTail = previous;
    break;
  }
  c->queued = false;
  c->nextQueued = nullptr;
}

void NCSocketEvent(uInt32 socket, uInt32 eventWord) {
  constexpr uInt32 kRead = 0x01, kWrite = 0x02, kAccept = 0x08, kConnect = 0x10, kClose = 0x20;
  unsigned notes = 0;
  if (eventWord & (kRead | kClose)) notes |= platform::kSockNoteRead;  // the end reads as readiness
  if (eventWord & kWrite) notes |= platform::kSockNoteWrite;
  if (eventWord & kAccept) notes |= platform::kSockNoteAccept;
  if (eventWord & kConnect) notes |= platform::kSockNoteConnect;
  // Every open socket of a connection is registered with the notifier
  // under the connection's cookie, so the registration names the
  // connection without a walk through all of them.
  NCConnID token = 0;
  {
    ThMutexLock lock(gNC.rights);
    if (socket > uInt32(INT32_MAX) || !platform::SockNotifyToken(int(socket), &token)) return;
    const NCConnRec *c = NCFindConn(token);
    if (!c || c->socket < 0 || uInt32(c->socket) != socket) return;
  }
  NCSocketNote(token, notes, int(eventWord >> 16));
}

void NCSocketNote(uInt32 token, unsigned notes, int error) {
  bool callbackThread;
  {
    ThMutexLock lock(gNC.rights);
    NCConnRec *c = NCFindConn(token);
    if (!c || c->socket < 0) return;
    if (error) {
      if (!c->socketError) c->socketError = error;
      c->events |= kNCEvError;
    }
    if (notes & platform::kSockNoteRead) c->events |= kNCEvReadable;
    // Bytes came, or the end or an error that a receive reports.
    if (notes & platform::kSockNoteRead || error) c->state &= ~kNCReadDrained;
    if (notes & platform::kSockNoteWrite) c->events |= kNCEvWritable;
    if (notes & platform::kSockNoteAccept) c->events |= kNCEvAcceptable;
    if (notes & platform::kSockNoteConnect) c->events |= kNCEvConnected;
    // Read and write stay watched between operations: with none waiting
    // the events are only kept for the next one.
    if (!(c->state & (kNCConnectPending | kNCListener | kNCReadPending | kNCWritePending))) return;
    callbackThread = c->callbackThread == 1;
    if (callbackThread)
      NCProcessEvents(c);
    else
      QueueForPollHandler(c);
  }
  if (callbackThread)
    NCDeliverCallbacks(true);
  else
    (void)Occur(gNC.poll);  // the poll occurrence lives as long as the network layer
}

void NCPollHandler(void *) {
  (void)OnOccurrence(gNC.pollHdlr, 1);  // the handler lives as long as the network layer
  {
    ThMutexLock lock(gNC.rights);
    if (!gNC.conns) return;
    while (NCConnRec *c = TakeQueued()) NCProcessEvents(c);
  }
  NCDeliverCallbacks(false);
}

// Finishes a pending connect; true when the connection was closed.
static bool FinishConnect(NCConnRec *c) {
  const uInt16 ev = c->events;
  MgErr err = kErrNone;
  if (ev & kNCEvError) {
    err = SockToMgErr(c->socketError);
    if (err == kErrArg) err = kNCErrRefused;  // the socket went away
    DPrintf("FinishConnect: error on connect, wsaerr = %ld", long(c->socketError));
  } else if (!(ev & kNCEvConnected)) {
    err = kNCErrTimedOut;
  }
  c->events &= ~(kNCEvConnected | kNCEvError | kNCEvConnectTimeout);
  c->state &= ~kNCConnectPending;
  NCParamBlock *pb = c->pbWrite;
  c->pbWrite = nullptr;
  if (pb) NCQueueCallback(pb, kNCEvtConnect, err);
  if (err) NCCloseLocked(c);
  return err != kErrNone;
}

MgErr NCContinueRead(NCConnRec *c, NCParamBlock *pb, bool timedOut, bool *lost) {
  *lost = false;
  // At its time-out a read takes whatever came, noticed yet or not.
  if (timedOut) c->state &= ~kNCReadDrained;
  const MgErr err = c->kind == kNCDatagram ? NCReadFromLow(c, pb) : NCReadLow(c, pb);
  if (err != kNCErrPending || !timedOut) return err;
  // A mode that hands out all or nothing keeps what it got for the next
  // read when it times out.
  if (c->kind == kNCStream && (pb->what == kNCReadCRLF || (pb->what == kNCReadBuffered && pb->done > 0)))
    *lost = !NCReadAheadPutBack(c, pb);
  return kNCErrTimedOut;
}

static void FinishRead(NCConnRec *c, MgErr err) {
  NCParamBlock *pb = c->pbRead;
  c->pbRead = nullptr;
  c->state &= ~kNCReadPending;
  c->events &= ~(kNCEvReadable | kNCEvReadTimeout);
  NCQueueCallback(pb, c->kind == kNCStream ? kNCEvtRead : kNCEvtReadFrom, err);
}

void NCProcessEvents(NCConnRec *c) {
  if (c->state & kNCConnectPending) {
    if (!(c->events & (kNCEvConnected | kNCEvError | kNCEvConnectTimeout))) return;
    if (FinishConnect(c)) return;
  }
  if (c->state & kNCListener) {
    if (c->events & (kNCEvAcceptable | kNCEvAcceptTimeout)) {
      NCListenerAccept(c);
    } else if (c->events) {
      c->events &= ~kNCEvError;
      c->socketError = 0;
    }
    return;
  }
  // Operations their callers wait for on their own threads are theirs.
  if ((c->state & kNCReadPending) && !c->pbRead->callerWaits && (c->events & (kNCEvReadable | kNCEvReadTimeout))) {
    bool lost = false;
    MgErr err = NCContinueRead(c, c->pbRead, c->events & kNCEvReadTimeout, &lost);
    if (err == kNCErrPending) {
      c->events &= ~kNCEvReadable;
      if (const MgErr armed = NCReenable(c, platform::kSockNoteRead)) err = armed;
    }
    if (err != kNCErrPending) {
      FinishRead(c, err);
      if (lost) {
        NCCloseLocked(c);
        return;
      }
    }
  }
  if ((c->state & kNCWritePending) && !c->pbWrite->callerWaits &&
      (c->events & (kNCEvWritable | kNCEvWriteTimeout))) {
    NCParamBlock *pb = c->pbWrite;
    MgErr err = NCWriteLow(c->socket, pb->buffer, pb->requested, pb->timeout, &pb->done);
    if (err == kNCErrPending) {
      if (!(c->events & kNCEvWriteTimeout)) {
        c->events &= ~kNCEvWritable;
        if (const MgErr armed = NCReenable(c, platform::kSockNoteWrite)) err = armed;
        if (err == kNCErrPending) return;
      } else {
        err = kNCErrTimedOut;
      }
    }
    c->pbWrite = nullptr;
    c->state &= ~kNCWritePending;
    c->events &= ~(kNCEvWritable | kNCEvWriteTimeout);
    NCQueueCallback(pb, kNCEvtWrite, err);
  }
}
