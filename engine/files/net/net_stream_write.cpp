// Stream writes: the bytes go out in pieces of at most the configured
// chunk size; a send that would block leaves the rest pending until the
// socket is writable again. Sends never raise SIGPIPE: a peer that has
// gone gives 66.
//
// A write's first send runs with the rights lock released, so that the
// notification of the reply, which may come before the send has returned,
// is not held up by it; the sending lock, taken before the rights lock by
// every write that starts, keeps the writes in the order they came, as the
// rights lock alone did. A close during that send shuts the socket down
// and leaves its closing to the write.
#include <cerrno>

#include "files/net/net_internal.h"
#include "platform/net/socket.h"
#include "platform/net/socket_notifier.h"
#include "zr/debug.h"

MgErr NCWriteLow(int32 socket, const void *buffer, int32 requested, int32 timeout, int32 *done) {
  const uInt8 *bytes = static_cast<const uInt8 *>(buffer);
  int32 sends = 0;
  while (*done < requested) {
    int32 chunk = requested - *done;
    if (gNC.sendChunk > 0 && chunk > gNC.sendChunk) chunk = gNC.sendChunk;
    long n = 0;
    for (int i = 0; i < 25; ++i)
      if ((n = platform::SockSend(socket, bytes + *done, size_t(chunk))) != -EINTR) break;
    ++sends;
    if (n >= 0) *done += int32(n);
    // A send of less than offered filled the send buffer: a write that may
    // wait need not try again to learn that the next send would block.
    const bool full = n == -EAGAIN || (n >= 0 && n < chunk && timeout != 0);
    if (n >= 0 && !full) continue;
    if (full) return timeout == 0 ? kNCErrTimedOut : kNCErrPending;
    const MgErr err = SockToMgErr(int(-n));
    DPrintf("NCWriteLow socket (%ld) returned err=%ld [syserr = %d]", long(socket), long(err), int(-n));
    DPrintf("... nSends=%ld; done=%ld; req=%ld", long(sends), long(*done), long(requested));
    return err;
  }
  return kErrNone;
}

MgErr NCCheckWrite(const void *buffer, const int32 *count, int32 timeout) {
  if (const MgErr err = NCEnsureInit()) return err;
  if (!count || *count < 0 || (!buffer && *count) || !NCValidTimeout(timeout)) return kErrArg;
  return kErrNone;
}

MgErr NCBeginWrite(NCConnID conn, const void *buffer, int32 *count, int32 timeout, NCConnRec **c, NCParamBlock **pb) {
  *pb = nullptr;
  if (const MgErr err = NCFindStream(conn, c)) return err;
  if ((*c)->state & (kNCWritePending | kNCConnectPending)) return kNCErrBusy;
  if (*count == 0) return kErrNone;
  int32 done = 0;
  NCSocketUser user;
  NCListSocketUser(&user, *c);
  ThMutexRelease(gNC.rights);
  MgErr err = NCWriteLow(user.socket, buffer, *count, timeout, &done);
  ThMutexAcquire(gNC.rights);
  if (!NCUnlistSocketUser(&user)) {
    *c = nullptr;
    *count = done;
    return err == kErrNone ? err : kNCErrClosed;
  }
  if (err != kNCErrPending) {
    *count = done;
    return err;
  }
  if (const MgErr made = NCNewParamBlock(*c, timeout, pb)) {
    *count = done;
    return made;
  }
  (*pb)->buffer = const_cast<void *>(buffer);
  (*pb)->requested = *count;
  (*pb)->done = done;
  (*pb)->timeout = timeout;
  return kNCErrPending;
}

MgErr NCWriteConn(NCConnID conn, const void *buffer, int32 *count, int32 timeout, NCCallback callback,
                  void *context) {
  if (const MgErr err = NCCheckWrite(buffer, count, timeout)) return err;
  ThMutexLock sending(gNC.sending);
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = nullptr;
  NCParamBlock *pb = nullptr;
  const MgErr err = NCBeginWrite(conn, buffer, count, timeout, &c, &pb);
  if (!pb) return err;
  // A write that waits is told when the socket becomes writable, and timed.
  MgErr armed = NCReenable(c, platform::kSockNoteWrite);
  if (!armed) armed = NCArmTimer(pb, timeout, kNCEvWriteTimeout);
  if (armed) {
    *count = pb->done;
    NCReleaseParamBlock(pb);
    return armed;
  }
  pb->callback = callback;
  pb->context = context;
  c->state |= kNCWritePending;
  c->pbWrite = pb;
  return kNCErrPending;
}
