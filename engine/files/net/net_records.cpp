// Connection records and parameter blocks: taken from their free lists or
// made, named by cookies, and put back on the free lists when done.
#include <cerrno>
#include <new>

#include "files/net/net_internal.h"
#include "platform/net/rfcomm_socket.h"
#include "platform/net/socket.h"
#include "platform/net/socket_notifier.h"
#include "zr/debug.h"
#include "zr/memory.h"

// Takes a record from the free list or makes one, wipes it and names it. No lock is taken here:
// NCCreateListenerAddr and the accept path call it with gNC.rights held.
NCConnRec *NCNewConn(uInt16 kind, int32 family, int32 callbackThread) {
  NCConnRec *c = gNC.freeConns;
  if (c)
    gNC.freeConns = c->nextFree;
  else if (!(c = new (std::nothrow) NCConnRec))
    return nullptr;
  *c = NCConnRec{};
  c->socket = -1;
  c->kind = kind;
  c->family = family;
  c->callbackThread = callbackThread;
  c->id = MCNewCookie(gNC.conns, &c);
  // Without an id NCFindConn could never reach the record, so it goes back on the free list.
  if (!c->id) {
    c->nextFree = gNC.freeConns;
    gNC.freeConns = c;
    return nullptr;
  }
  return c;
}

// The pointer is good only while gNC.rights is held, as NCFreeConn may recycle the record
// afterwards.
NCConnRec *NCFindConn(NCConnID id) {
  NCConnRec *c = nullptr;
  if (!gNC.conns || MCGetCookieInfo(gNC.conns, id, &c)) return nullptr;
  return c;
}

// Closed is tested before listener, so a listener that is closing gives kNCErrClosed, not kErrArg.
// The result is written only on success.
MgErr NCFindStream(NCConnID id, NCConnRec **out) {
  NCConnRec *c = NCFindConn(id);
  if (!c || c->kind != kNCStream) return kErrArg;
  if (c->closing || c->socket < 0) return kNCErrClosed;
  if (c->state & kNCListener) return kErrArg;
  *out = c;
  return kErrNone;
}

// The wipe comes after the steps that need the socket, the id and the read-ahead handle; disposing
// the cookie keeps the old id from finding the record in its next use.
void NCFreeConn(NCConnRec *c) {
  NCForgetQueued(c);
  NCCloseSocket(c);
  MCDisposeCookie(gNC.conns, c->id, nullptr);
  if (c->readAhead) DSDisposeHandle(c->readAhead);
  *c = NCConnRec{};
  c->socket = -1;
  c->nextFree = gNC.freeConns;
  gNC.freeConns = c;
}

MgErr NCNewParamBlock(NCConnRec *c, int32 timeout, NCParamBlock **out) {
  NCParamBlock *pb;
  {
    ThMutexLock lock(gNC.freeList);
    pb = gNC.freeBlocks;
    if (pb) gNC.freeBlocks = pb->link;
  }
  if (!pb) {
    if (!(pb = new (std::nothrow) NCParamBlock{})) return kErrMemFull;
    // Only a new block needs a timer; one from the free list kept its own. A failed NCMakeTimer
    // may have left the occurrence behind.
    if (NCMakeTimer(pb)) {
      if (pb->occ) DeallocOccur(pb->occ);
      delete pb;
      return kErrMemFull;
    }
  }
  pb->link = nullptr;
  pb->conn = c;
  pb->callbackThread = c ? c->callbackThread : 0;
  pb->connId = c ? c->id : 0;
  // Only a timed wait needs a cookie. A listen block is made with -1 and gets its name later, when
  // NCWaitOnListen has a positive time-out.
  if (timeout > 0) {
    if (const MgErr err = NCNameParamBlock(pb)) {
      NCReleaseParamBlock(pb);
      return err;
    }
  }
  *out = pb;
  return kErrNone;
}

MgErr NCNameParamBlock(NCParamBlock *pb) {
  // A block already named keeps its cookie, so a listen block can be named again for each timed
  // wait.
  if (!pb->cookie) pb->cookie = MCNewCookie(gNC.blocks, &pb);
  return pb->cookie ? kErrNone : kErrMemFull;
}

void NCReleaseParamBlock(NCParamBlock *pb) {
  NCDisarmTimer(pb);
  if (pb->cookie) MCDisposeCookie(gNC.blocks, pb->cookie, nullptr);
  // The occurrence and its handler outlive the wipe, so the next user of the block need not make a
  // timer.
  const Occurrence occ = pb->occ;
  const OccurHdlr hdlr = pb->hdlr;
  *pb = NCParamBlock{};
  pb->occ = occ;
  pb->hdlr = hdlr;
  ThMutexLock lock(gNC.freeList);
  pb->link = gNC.freeBlocks;
  gNC.freeBlocks = pb;
}

// Reaches only what is on the free lists, so records and blocks still in use must be put back
// first. It takes no lock.
void NCDisposeAllRecords(void) {
  while (NCConnRec *c = gNC.freeConns) {
    gNC.freeConns = c->nextFree;
    delete c;
  }
  while (NCParamBlock *pb = gNC.freeBlocks) {
    gNC.freeBlocks = pb->link;
    if (pb->hdlr) DeallocOccurHdlr(pb->hdlr);
    if (pb->occ) DeallocOccur(pb->occ);
    delete pb;
  }
}

// The connection must have its id already, since the notifier is given it. After a failure
// c->socket is not left naming an open socket.
MgErr NCNewSocket(NCConnRec *c, bool listener) {
  const bool bt = c->family == kNCFamilyBluetooth;
  const int fd = bt ? platform::RfcommOpen() : platform::SockOpen(c->kind == kNCStream);
  // A kernel without Bluetooth sockets knows neither the family nor the
  // protocol: that is "not supported", not a bad argument.
  if (bt && NCBtServiceMissing(fd)) return kNCErrNotSupported;
  if (fd < 0) return SockToMgErr(-fd);
  c->socket = fd;
  if (listener && gNC.reuseAddr) {
    const int r = platform::SockSetReuseAddress(fd);
    if (r < 0) DPrintf("SetSockOpt(SOL_SOCKET, SO_REUSEADDR) failed with %d", -r);
  }
  platform::SockSetBufferSizes(fd, gNC.sendBuffer, gNC.recvBuffer);
  // A listener accepts whenever connections come; other sockets are
  // watched from the first operation that has to wait.
  const unsigned notes = listener ? unsigned(platform::kSockNoteAccept) : 0u;
  if (!platform::SockNotifyAdd(fd, c->id, notes)) {
    platform::SockClose(fd);
    c->socket = -1;
    return kErrMemFull;
  }
  return kErrNone;
}

// The socket is stored before the watch is tried, so after a failure the record owns it and the
// caller closes it through the record, as AcceptOne does.
MgErr NCAdoptSocket(NCConnRec *c, int32 fd) {
  c->socket = fd;
  platform::SockSetBufferSizes(fd, gNC.sendBuffer, gNC.recvBuffer);
  if (!platform::SockNotifyAdd(fd, c->id, 0)) return kErrMemFull;
  return kErrNone;
}

void NCCloseSocket(NCConnRec *c) {
  if (c->socket < 0) return;
  // The watch ends before the close, which frees the number for another socket.
  platform::SockNotifyRemove(c->socket);
  if (NCSocketUsersOrphan(c))
    platform::SockShutdown(c->socket);  // its users close it
  else
    platform::SockClose(c->socket);
  c->socket = -1;
}

MgErr NCReenable(NCConnRec *c, unsigned notes) {
  if (c->socket < 0) return kErrNone;
  const unsigned keepable = platform::kSockNoteRead | platform::kSockNoteWrite;
  // Read and write notes of a plain stream are kept on once asked for, and c->kept saves asking
  // again. With read kept, asking for read returns at once, while asking for read and write goes
  // to the notifier. Listeners and pending connects are enabled anew each time.
  if ((notes & ~keepable) == 0 && !(c->state & (kNCListener | kNCConnectPending))) {
    if ((c->kept & notes) == notes) return kErrNone;
    if (platform::SockNotifyKeep(c->socket, notes)) {
      c->kept |= uInt8(notes);
      return kErrNone;
    }
  } else if (platform::SockNotifyEnable(c->socket, notes)) {
    return kErrNone;
  }
  DPrintf("NCReenable: socket (%ld) cannot be watched", long(c->socket));
  return kErrMemFull;
}
