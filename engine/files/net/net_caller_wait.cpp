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
// Waits on this thread for the connection's pending read or write, whose
// block the caller owns: its result, 66 when the connection closed. The
// rights lock is held on entry and on return, and released while the
// thread waits for the socket.
MgErr WaitHere(NCConnRec *c, NCParamBlock *pb, bool write, int32 timeout) {
  NCSocketUser wait;
  NCListSocketUser(&wait, c);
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
      err = NCWriteLow(c->socket, pb->buffer, pb->requested, pb->timeout, &pb->done);
      if (err == kNCErrPending && timedOut) err = kNCErrTimedOut;
    } else {
      err = NCContinueRead(c, pb, timedOut, &lost);
    }
    if (err != kNCErrPending) break;
  }
  if (!NCUnlistSocketUser(&wait)) return err;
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
  // The sending lock is held for the first send only: a write that has to
  // wait is pending, and the writes after it are refused.
  ThMutexAcquire(gNC.sending);
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = nullptr;
  NCParamBlock *pb = nullptr;
  const MgErr err = NCBeginWrite(conn, buffer, count, timeout, &c, &pb);
  ThMutexRelease(gNC.sending);
  if (!pb) return err;
  pb->callerWaits = true;
  c->state |= kNCWritePending;
  c->pbWrite = pb;
  const MgErr waited = WaitHere(c, pb, true, timeout);
  *count = pb->done;
  NCReleaseParamBlock(pb);
  return waited;
}
