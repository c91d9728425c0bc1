// Connecting: a TCP or Bluetooth RFCOMM stream connection to a remote
// address (usually pending, completed through the callback), or, without
// a remote address, a datagram socket bound to the local address, finished
// at once.
#include <cerrno>

#include "files/net/net_internal.h"
#include "platform/net/rfcomm_socket.h"
#include "platform/net/socket.h"
#include "platform/net/socket_notifier.h"
#include "zr/debug.h"

namespace {
MgErr ConnectLow(NCConnRec *c, const NCAddr *local, const NCAddr *remote, int32 timeout) {
  int r = 0;
  if (c->kind == kNCDatagram) {
    r = platform::SockBind(c->socket, local ? local->ip.address : 0, local ? local->ip.port : 0);
    if (r == 0) r = platform::SockSetBroadcast(c->socket);
    return r < 0 ? SockToMgErr(-r) : kErrNone;
  }
  const bool bt = c->family == kNCFamilyBluetooth;
  if (!bt && local && local->ip.port) {
    r = platform::SockBind(c->socket, 0, local->ip.port);
    if (r < 0) return SockToMgErr(-r);
  }
  for (int i = 0; i < 24; ++i) {
    r = bt ? platform::RfcommConnect(c->socket, remote->bt.device, uint8_t(remote->bt.channel))
           : platform::SockConnect(c->socket, remote->ip.address, remote->ip.port);
    if (r != -EINTR) break;
  }
  if (r == 0) return kErrNone;
  if (r == -EINPROGRESS || r == -EAGAIN) {
    if (timeout == 0) return kNCErrTimedOut;
    // The connect is told when the socket becomes writable.
    if (const MgErr armed = NCReenable(c, platform::kSockNoteConnect)) return armed;
    return kNCErrPending;
  }
  DPrintf("%s: connect returned err =%ld", bt ? "NCBtConnectLow" : "NCConnectLow", long(-r));
  return SockToMgErr(-r);
}
}  // namespace

MgErr NCConnectAddr(const NCAddr *local, const NCAddr *remote, NCCallback callback, void *context, int32 timeout,
                    NCConnID *out, int32 callbackThread) {
  if (const MgErr err = NCEnsureInit()) return err;
  if (!out || !NCValidTimeout(timeout)) return kErrArg;
  *out = 0;
  const NCAddr *named = remote ? remote : local;
  const int32 family = named ? named->family : kNCFamilyIP;
  if (family == kNCFamilyBluetooth) {
    // Bluetooth carries RFCOMM streams only, to channels 1 to 30.
    if (!remote) return kNCErrNotSupported;
    if (remote->bt.channel < 1 || remote->bt.channel > kNCBtLastChannel) return kErrArg;
  } else if (family != kNCFamilyIP) {
    return kNCErrNotSupported;  // IrDA has no support on this system
  }
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = NCNewConn(remote ? kNCStream : kNCDatagram, family, callbackThread);
  if (!c) return kErrMemFull;
  NCParamBlock *pb;
  if (const MgErr err = NCNewParamBlock(c, timeout, &pb)) {
    NCCloseLocked(c);
    return err;
  }
  pb->callback = callback;
  pb->context = context;
  pb->timeout = timeout;
  MgErr err = NCNewSocket(c, false);
  if (!err) err = ConnectLow(c, local, remote, timeout);
  // A connect that cannot be timed fails as one that cannot start.
  if (err == kNCErrPending && c->kind == kNCStream) {
    if (const MgErr armed = NCArmTimer(pb, timeout, kNCEvConnectTimeout)) err = armed;
  }
  if (err == kNCErrPending && c->kind == kNCStream) {
    c->state |= kNCConnectPending;
    c->pbWrite = pb;
    *out = c->id;
    return err;
  }
  NCReleaseParamBlock(pb);
  if (err) {
    NCCloseLocked(c);
    return err;
  }
  *out = c->id;
  return kErrNone;
}
