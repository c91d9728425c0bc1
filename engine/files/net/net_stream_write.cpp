// Stream writes: the bytes go out in pieces of at most the configured
// chunk size; a send that would block leaves the rest pending until the
// socket is writable again. Sends never raise SIGPIPE: a peer that has
// gone gives 66.
#include <cerrno>

#include "files/net/net_internal.h"
#include "platform/net/socket.h"
#include "platform/net/socket_notifier.h"
#include "zr/debug.h"

MgErr NCWriteLow(NCConnRec *c, NCParamBlock *pb) {
  const uInt8 *bytes = static_cast<const uInt8 *>(pb->buffer);
  int32 sends = 0;
  while (pb->done < pb->requested) {
    int32 chunk = pb->requested - pb->done;
    if (gNC.sendChunk > 0 && chunk > gNC.sendChunk) chunk = gNC.sendChunk;
    long n = 0;
    for (int i = 0; i < 25; ++i)
      if ((n = platform::SockSend(c->socket, bytes + pb->done, size_t(chunk))) != -EINTR) break;
    ++sends;
    if (n >= 0) pb->done += int32(n);
    // A send of less than offered filled the send buffer: a write that may
    // wait need not try again to learn that the next send would block.
    const bool full = n == -EAGAIN || (n >= 0 && n < chunk && pb->timeout != 0);
    if (n >= 0 && !full) continue;
    if (full) return pb->timeout == 0 ? kNCErrTimedOut : kNCErrPending;
    const MgErr err = SockToMgErr(int(-n));
    DPrintf("NCWriteLow socket (%ld) returned err=%ld [syserr = %d]", long(c->socket), long(err), int(-n));
    DPrintf("... nSends=%ld; done=%ld; req=%ld", long(sends), long(pb->done), long(pb->requested));
    return err;
  }
  return kErrNone;
}

MgErr NCCheckWrite(const void *buffer, const int32 *count, int32 timeout) {
  if (const MgErr err = NCEnsureInit()) return err;
  if (!count || *count < 0 || (!buffer && *count) || !NCValidTimeout(timeout)) return kErrArg;
  return kErrNone;
}

MgErr NCBeginWrite(NCConnID conn, const void *buffer, int32 count, int32 timeout, NCConnRec **c, NCParamBlock **pb) {
  *pb = nullptr;
  if (const MgErr err = NCFindStream(conn, c)) return err;
  if ((*c)->state & (kNCWritePending | kNCConnectPending)) return kNCErrBusy;
  if (count == 0) return kErrNone;
  if (const MgErr err = NCNewParamBlock(*c, pb)) return err;
  (*pb)->buffer = const_cast<void *>(buffer);
  (*pb)->requested = count;
  (*pb)->timeout = timeout;
  return NCWriteLow(*c, *pb);
}

MgErr NCWriteConn(NCConnID conn, const void *buffer, int32 *count, int32 timeout, NCCallback callback,
                  void *context) {
  if (const MgErr err = NCCheckWrite(buffer, count, timeout)) return err;
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = nullptr;
  NCParamBlock *pb = nullptr;
  MgErr err = NCBeginWrite(conn, buffer, *count, timeout, &c, &pb);
  if (!pb) return err;
  pb->callback = callback;
  pb->context = context;
  // A write that waits is told when the socket becomes writable.
  if (err == kNCErrPending) {
    if (const MgErr armed = NCReenable(c, platform::kSockNoteWrite)) err = armed;
  }
  if (err == kNCErrPending) {
    c->state |= kNCWritePending;
    c->pbWrite = pb;
    NCArmTimer(pb, timeout, kNCEvWriteTimeout);
  } else {
    *count = pb->done;
    NCReleaseParamBlock(pb);
  }
  return err;
}
