// Reads and writes whose callers wait for them on their own threads. An
// operation that cannot finish at once stays pending on its connection as
// an ordinary one does (a second one is refused, its progress shows, a
// close ends it), but nothing watches the socket for it except its caller:
// the waiter polls the socket with the rights lock released, then goes on
// with the operation under the lock. So the bytes reach the thread that
// wants them with no hand-over to the network thread and back.
#include <cerrno>

#include "files/net/net_internal.h"
#include "platform/net/socket.h"
#include "platform/net/socket_deadline.h"

namespace {
void Unlist(NCCallerWait *wait) {
  for (NCCallerWait **link = &gNC.callerWaits; *link; link = &(*link)->next)
    if (*link == wait) {
      *link = wait->next;
      return;
    }
}

// Closes a closed connection's socket once no other waiter is on it. Its
// number is still in use, so any other wait on that number waits on it.
void CloseIfLastWaiter(const NCCallerWait *wait) {
  for (const NCCallerWait *w = gNC.callerWaits; w; w = w->next)
    if (w->socket == wait->socket) return;
  platform::SockClose(wait->socket);
}

// Waits on this thread for the connection's pending read or write, whose
// block the caller owns: its result, 66 when the connection closed. The
// rights lock is held on entry and on return, and released while the
// thread waits for the socket.
MgErr WaitHere(NCConnRec *c, NCParamBlock *pb, bool write, int32 timeout) {
  NCCallerWait wait{gNC.callerWaits, c, c->socket};
  gNC.callerWaits = &wait;
  const int64_t deadline = timeout < 0 ? platform::kSockNoDeadline : platform::SockDeadline(timeout);
  bool lost = false;
  MgErr err;
  for (;;) {
    ThMutexRelease(gNC.rights);
    const int r = platform::SockWait(wait.socket, write, deadline);
    ThMutexAcquire(gNC.rights);
    if (!wait.conn) {
      err = kNCErrClosed;
      break;
    }
    if (r < 0 && r != -ETIMEDOUT) {
      err = SockToMgErr(-r);
      break;
    }
    const bool timedOut = r == -ETIMEDOUT;
    if (!write && r == 0) c->state &= ~kNCReadDrained;  // bytes came, or the end
    if (write) {
      err = NCWriteLow(c, pb->buffer, pb->requested, pb->timeout, &pb->done);
      if (err == kNCErrPending && timedOut) err = kNCErrTimedOut;
    } else {
      err = NCContinueRead(c, pb, timedOut, &lost);
    }
    if (err != kNCErrPending) break;
  }
  Unlist(&wait);
  if (!wait.conn) {
    CloseIfLastWaiter(&wait);
    return err;
  }
  if (write) {
    c->state &= ~kNCWritePending;
    c->pbWrite = nullptr;
    c->events &= ~kNCEvWritable;
  } else {
    c->state &= ~kNCReadPending;
    c->pbRead = nullptr;
    c->events &= ~kNCEvReadable;
  }
  if (lost) NCCloseLocked(c);
  return err;
}
}  // namespace

bool NCCallerWaitsOrphan(NCConnRec *c) {
  bool any = false;
  for (NCCallerWait *w = gNC.callerWaits; w; w = w->next)
    if (w->conn == c) {
      w->conn = nullptr;
      any = true;
    }
  return any;
}

MgErr NCReadConnWait(NCConnID conn, void *buffer, int32 *count, int32 timeout, int32 mode) {
  if (const MgErr err = NCCheckRead(buffer, count, timeout, mode)) return err;
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = nullptr;
  NCParamBlock *pb = nullptr;
  MgErr err = NCBeginRead(conn, buffer, *count, timeout, mode, &c, &pb);
  if (!pb) return err;
  pb->callerWaits = true;
  if (err == kNCErrPending) {
    c->state |= kNCReadPending;
    c->pbRead = pb;
    err = WaitHere(c, pb, false, timeout);
  }
  *count = pb->done;
  NCReleaseParamBlock(pb);
  return err;
}

MgErr NCWriteConnWait(NCConnID conn, const void *buffer, int32 *count, int32 timeout) {
  if (const MgErr err = NCCheckWrite(buffer, count, timeout)) return err;
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = nullptr;
  NCParamBlock *pb = nullptr;
  const MgErr err = NCBeginWrite(conn, buffer, count, timeout, &c, &pb);
  if (!pb) return err;
  pb->callerWaits = true;
  c->state |= kNCWritePending;
  c->pbWrite = pb;
  const MgErr waited = WaitHere(c, pb, true, timeout);
  *count = pb->done;
  NCReleaseParamBlock(pb);
  return waited;
}
