// Small questions and settings of connections, and the entry points of an
// older interface that this engine answers with 53.
#include "files/net/net_internal.h"
#include "platform/net/socket.h"
#include "zr/debug.h"

// Setting is the only direction: a nonzero get gives kErrArg, as does a failed NCEnsureInit, whose
// own error is not passed on.
MgErr NCSetNoDelay(NCConnID conn, int32 get, int32 *value) {
  if (NCEnsureInit() || !value || get) return kErrArg;
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = NCFindConn(conn);
  if (!c || c->kind != kNCStream) return kErrArg;
  if (c->closing || c->socket < 0) return kNCErrClosed;
  if (c->state) return kNCErrBusy;
  const int r = platform::SockSetNoDelay(c->socket, *value != 0);
  return r < 0 ? SockToMgErr(-r) : kErrNone;
}

// Unlike the calls that go through NCEnsureInit, this one does not start the layer; before the
// start it gives kErrArg. The result is set to -1 first, so a failure never leaves an old number
// there. A known connection that has no socket still gives kErrNone, with -1.
MgErr NCGetSocket(NCConnID conn, int32 *socket) {
  if (socket) *socket = -1;
  if (__atomic_load_n(&gNC.started, __ATOMIC_ACQUIRE) != 1 || !socket) return kErrArg;
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = NCFindConn(conn);
  if (!c) return kErrArg;
  *socket = c->socket;
  return kErrNone;
}

// The value is the socket number. Going through a local lets a null value pass: the caller still
// learns whether the connection exists.
MgErr NCGetConnValue(NCConnID conn, int32 *value) {
  int32 socket = -1;
  const MgErr err = NCGetSocket(conn, &socket);
  if (value) *value = socket;
  return err;
}

Bool32 NCIsConnID(NCConnID conn) {
  if (__atomic_load_n(&gNC.started, __ATOMIC_ACQUIRE) != 1) return 0;
  ThMutexLock lock(gNC.rights);
  return NCFindConn(conn) != nullptr;
}

MgErr NCConnect(void) {
  DPrintf("Illegal entry attempt in NCConnect");
  return kErrNotSupported;
}
// Logs under the name NCConnect, so the log does not tell the two apart.
MgErr NCConnectTo(void) { return NCConnect(); }
MgErr NCCreateListener(void) {
  DPrintf("Illegal entry into NCCreateListener");
  return kErrNotSupported;
}
MgErr NCRead(void) {
  DPrintf("Illegal entry attempt in NCRead");
  return kErrNotSupported;
}
MgErr NCWrite(void) {
  DPrintf("Illegal entry attempt in NCWrite");
  return kErrNotSupported;
}
MgErr NCAbortListener(void) {
  DPrintf("Illegal entry in NCAbortListener");
  return kErrNotSupported;
}
MgErr NCStrToIP(void) {
  DPrintf("Illegal entry attempt in NCStrToIP");
  return kErrNotSupported;
}
MgErr NCIPToStr(void) {
  DPrintf("Illegal entry attempt in NCIPToStr");
  return kErrNotSupported;
}
