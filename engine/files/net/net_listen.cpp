// Listeners: a listening TCP or Bluetooth RFCOMM socket whose listen block
// queues the connections accepted on notification until NCWaitOnListen
// takes them, or completes the wait that is armed with the first of them.
// A Bluetooth listener with a service class also publishes its service.
#include <cerrno>

#include "files/net/net_internal.h"
#include "platform/net/rfcomm_socket.h"
#include "platform/net/socket.h"
#include "platform/net/socket_notifier.h"
#include "zr/debug.h"

MgErr NCCreateListenerAddr(const NCAddr *local, NCConnID *out, int32 callbackThread, uInt16 *port) {
  if (const MgErr err = NCEnsureInit()) return err;
  if (!local || !out) return kErrArg;
  *out = 0;
  const bool bt = local->family == kNCFamilyBluetooth;
  if (!bt && local->family != kNCFamilyIP) return kNCErrNotSupported;  // IrDA has no support on this system
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = NCNewConn(kNCStream, local->family, callbackThread);
  if (!c) return kErrMemFull;
  c->state = kNCListener;
  NCParamBlock *pb;
  MgErr err = NCNewParamBlock(c, -1, &pb);
  if (!err) {
    pb->timeout = -1;
    pb->local = *local;
    c->pbRead = pb;
    err = NCNewSocket(c, true);
  }
  if (!err) {
    // A Bluetooth listener binds its radio with any channel; the kernel
    // picks a free one when it starts listening, so the port is read after.
    int r = bt ? platform::RfcommBind(c->socket, local->bt.device, 0)
               : platform::SockBind(c->socket, local->ip.address, local->ip.port);
    if (r == 0) {
      for (int i = 0; i < 24; ++i)
        if ((r = platform::SockListen(c->socket, gNC.backlog)) != -EINTR) break;
    }
    uInt16 bound = 0;
    if (r == 0 && bt) {
      uint64_t device = 0;
      uint8_t channel = 0;
      r = platform::RfcommLocal(c->socket, &device, &channel);
      bound = channel;
    } else if (r == 0) {
      r = platform::SockLocalPort(c->socket, &bound);
    }
    if (r < 0) err = SockToMgErr(-r);
    // The service is published once the channel is known.
    if (!err && bt) err = NCBtRegisterService(c, *local, uInt8(bound));
    if (!err && port) *port = bound;
  }
  if (err) {
    NCCloseLocked(c);
    return err;
  }
  *out = c->id;
  return kErrNone;
}

namespace {
NCConnRec *TakeAccepted(NCParamBlock *listen) {
  NCConnRec *a = listen->acceptedHead;
  if (!a) return nullptr;
  listen->acceptedHead = a->nextAccepted;
  if (!listen->acceptedHead) listen->acceptedTail = nullptr;
  a->nextAccepted = nullptr;
  return a;
}

// The error a listener holds, reported once.
MgErr TakeListenerError(NCConnRec *c) {
  MgErr err = SockToMgErr(c->socketError);
  if (!c->socketError) {
    DInternalWarn("error indicator on but unknown error");
    err = kErrGeneric;
  }
  c->events &= ~kNCEvError;
  c->socketError = 0;
  return err;
}

// Completes the armed wait with the first accepted connection (err 0) or
// with err, through a new block; the listen block is disarmed.
void CompleteAccept(NCConnRec *c, MgErr err) {
  NCParamBlock *listen = c->pbRead;
  NCParamBlock *pb;
  if (NCNewParamBlock(c, 0, &pb)) {
    DWarn("unable to allock newpb in QueueCallback");
    return;
  }
  pb->callback = listen->callback;
  pb->context = listen->context;
  if (!err) {
    NCConnRec *a = TakeAccepted(listen);
    pb->newConnOrCount = a->id;
    pb->remote = a->peer;
  }
  NCDisarmTimer(listen);
  listen->callback = nullptr;
  listen->context = nullptr;
  NCQueueCallback(pb, kNCEvtAccept, err);
}

// Accepts one connection of the listener's family and fills in its peer.
int AcceptLow(NCConnRec *c, NCAddr *peer) {
  *peer = NCAddr{};
  peer->family = c->family;
  if (c->family != kNCFamilyBluetooth) return platform::SockAccept(c->socket, &peer->ip.address, &peer->ip.port);
  uint64_t device = 0;
  uint8_t channel = 0;
  const int fd = platform::RfcommAccept(c->socket, &device, &channel);
  peer->bt.device = device;
  peer->bt.channel = channel;
  return fd;
}

void AcceptOne(NCConnRec *c) {
  const char *who = c->family == kNCFamilyBluetooth ? "NCBtAcceptConn" : "NCAcceptConn";
  NCAddr peer;
  int fd = 0;
  for (int i = 0; i < 25; ++i)
    if ((fd = AcceptLow(c, &peer)) != -EINTR) break;
  if (NCReenable(c, platform::kSockNoteAccept)) {
    // The listener can no longer be watched: its wait hears of it.
    if (!c->socketError) c->socketError = ENOMEM;
    c->events |= kNCEvError;
  }
  if (fd < 0) {
    if (fd != -EAGAIN) DPrintf("%s: accept failed, err=%d", who, -fd);
    return;
  }
  NCConnRec *a = NCNewConn(kNCStream, c->family, c->callbackThread);
  if (!a) {
    platform::SockClose(fd);
    return;
  }
  if (NCAdoptSocket(a, fd)) {
    DPrintf("%s: Notify failed: err=%ld", who, long(kErrMemFull));
    NCCloseLocked(a);
    return;
  }
  a->peer = peer;
  NCParamBlock *listen = c->pbRead;
  if (listen->acceptedTail)
    listen->acceptedTail->nextAccepted = a;
  else
    listen->acceptedHead = a;
  listen->acceptedTail = a;
}
}  // namespace

void NCListenerAccept(NCConnRec *c) {
  const uInt16 ev = c->events;
  c->events &= ~(kNCEvAcceptable | kNCEvAcceptTimeout);
  NCParamBlock *listen = c->pbRead;
  if (!listen) return;
  if ((ev & kNCEvAcceptTimeout) && !(ev & kNCEvAcceptable)) {
    if (listen->callback) CompleteAccept(c, kNCErrTimedOut);
    return;
  }
  AcceptOne(c);
  if (!listen->callback) return;
  if (listen->acceptedHead)
    CompleteAccept(c, kErrNone);
  else if (c->events & kNCEvError)
    CompleteAccept(c, TakeListenerError(c));
}

MgErr NCWaitOnListen(NCConnID listener, int32 timeout, NCCallback callback, void *context, NCConnID *out,
                     NCAddr *peer) {
  if (const MgErr err = NCEnsureInit()) return err;
  if (!callback || !NCValidTimeout(timeout)) return kErrArg;
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = NCFindConn(listener);
  if (!c || !(c->state & kNCListener)) return kErrArg;
  NCParamBlock *listen = c->pbRead;
  if (!listen) {
    DWarn("no ncp->pbRead in NCWaitOnListen");
    return kErrArg;
  }
  if (listen->callback) return kNCErrAddrInUse;
  if (NCConnRec *a = TakeAccepted(listen)) {
    if (out) *out = a->id;
    if (peer) *peer = a->peer;
    return kErrNone;
  }
  if (c->events & kNCEvError) return TakeListenerError(c);
  if (timeout == 0) return kNCErrTimedOut;
  if (timeout > 0) {
    if (const MgErr err = NCNameParamBlock(listen)) return err;
  }
  // A wait that cannot be timed is not armed.
  if (const MgErr err = NCArmTimer(listen, timeout, kNCEvAcceptTimeout)) return err;
  listen->callback = callback;
  listen->context = context;
  return kNCErrPending;
}
