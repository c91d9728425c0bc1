// Datagram reads and sends on a datagram connection. A read that finds no
// datagram waits (unless its time-out is 0) and completes as a datagram
// read event; a send always finishes at once. Multicast sockets refuse
// what their mode does not allow.
#include <cerrno>

#include "files/net/net_internal.h"
#include "platform/net/socket.h"
#include "platform/net/socket_notifier.h"
#include "zr/debug.h"

namespace {
bool IsMulticast(uInt32 address) { return (address >> 28) == 0xE; }

// One receive into the block; 55 when nothing waits.
MgErr ReceiveOne(NCConnRec *c, NCParamBlock *pb, long *syserr) {
  long n = 0;
  uInt32 ip = 0;
  uInt16 port = 0;
  for (int i = 0; i < 25; ++i)
    if ((n = platform::SockRecvFrom(c->socket, pb->buffer, size_t(pb->requested), &ip, &port)) != -EINTR) break;
  *syserr = n < 0 ? -n : 0;
  if (n < 0) {
    pb->done = 0;
    return SockToMgErr(int(-n));
  }
  pb->done = int32(n);
  pb->newConnOrCount = uInt32(n);
  pb->remote = NCAddr{};
  pb->remote.family = kNCFamilyIP;
  pb->remote.ip.address = ip;
  pb->remote.ip.port = port;
  return kErrNone;
}
}  // namespace

MgErr NCReadFromLow(NCConnRec *c, NCParamBlock *pb) {
  long syserr = 0;
  const MgErr err = ReceiveOne(c, pb, &syserr);
  if (err && err != kNCErrPending) DPrintf("NCReadFromLow: err = %d, syserr = %d", int(err), int(syserr));
  return err;
}

MgErr NCReadFrom(NCConnID conn, void *buffer, int32 *count, int32 timeout, NCCallback callback, void *context,
                 NCAddr *from) {
  if (const MgErr err = NCEnsureInit()) return err;
  if (!count || *count < 0 || (!buffer && *count) || !NCValidTimeout(timeout)) return kErrArg;
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = NCFindConn(conn);
  if (!c || c->kind != kNCDatagram) return kErrArg;
  if (c->closing || c->socket < 0) return kNCErrClosed;
  if (c->multicast && !(c->multicast & kNCMulticastReceives)) return kNCErrMulticastSendOnly;
  // A second read while one waits is refused, as for streams.
  if (c->state & kNCReadPending) return kNCErrBusy;
  NCParamBlock *pb;
  if (const MgErr err = NCNewParamBlock(c, timeout, &pb)) return err;
  pb->buffer = buffer;
  pb->requested = *count;
  pb->timeout = timeout;
  pb->callback = callback;
  pb->context = context;
  long syserr = 0;
  MgErr err = ReceiveOne(c, pb, &syserr);
  if (err == kNCErrPending && timeout == 0) err = kNCErrTimedOut;
  // A read that waits is told when a datagram comes, and timed.
  if (err == kNCErrPending) {
    if (const MgErr armed = NCReenable(c, platform::kSockNoteRead)) err = armed;
  }
  if (err == kNCErrPending) {
    if (const MgErr armed = NCArmTimer(pb, timeout, kNCEvReadTimeout)) err = armed;
  }
  if (err == kNCErrPending) {
    c->state |= kNCReadPending;
    c->pbRead = pb;
    *count = 0;
    return err;
  }
  if (err && err != kNCErrTimedOut) DPrintf("NCReadFrom: err = %d, syserr = %d", int(err), int(syserr));
  *count = pb->done;
  if (!err && from) *from = pb->remote;
  NCReleaseParamBlock(pb);
  return err;
}

MgErr NCWriteTo(NCConnID conn, const void *buffer, int32 count, int32 timeout, void *, void *, const NCAddr *to) {
  if (const MgErr err = NCEnsureInit()) return err;
  if (!to || count < 0 || (!buffer && count) || !NCValidTimeout(timeout)) return kErrArg;
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = NCFindConn(conn);
  if (!c || c->kind != kNCDatagram) return kErrArg;
  if (c->closing || c->socket < 0) return kNCErrClosed;
  const bool toGroup = IsMulticast(to->ip.address);
  if (!c->multicast && toGroup) return kNCErrMulticastDestination;
  if (c->multicast & kNCMulticastSends) {
    if (!toGroup) return kNCErrNeedsMulticastDestination;
  } else if (c->multicast) {
    return kNCErrMulticastReceiveOnly;
  }
  const long n = platform::SockSendTo(c->socket, buffer, size_t(count), to->ip.address, to->ip.port);
  if (n >= 0) return kErrNone;
  const MgErr err = SockToMgErr(int(-n));
  DPrintf("NCWriteTo: err = %d, syserr = %d", int(err), int(-n));
  return err;
}
