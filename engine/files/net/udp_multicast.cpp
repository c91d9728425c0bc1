// Multicast datagram sockets: one that joins a group receives from it,
// one given a time-to-live sends to groups, one given both does both.
#include "files/net/net_internal.h"
#include "platform/net/socket.h"
#include "zr/debug.h"

MgErr NCMulticastConnect(const NCAddr *local, const uInt32 *group, const int16 *ttl, NCConnID *out,
                         int32 callbackThread) {
  if (const MgErr err = NCEnsureInit()) return err;
  if (!local || !out) {
    DInternalWarn("NCMulticastConnect: nc and srcAddr must both be non-null");
    return kNCErrNotConnected;
  }
  *out = 0;
  if (group && (*group >> 28) != 0xE) return kNCErrNotMulticastAddress;
  if (local->family != kNCFamilyIP) return kNCErrNotSupported;
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = NCNewConn(kNCDatagram, kNCFamilyIP, callbackThread);
  if (!c) return kErrMemFull;
  c->multicast = int16((group ? kNCMulticastReceives : 0) | (ttl ? kNCMulticastSends : 0));
  if (!c->multicast) c->multicast = kNCMulticastSends;
  MgErr err = NCNewSocket(c, false);
  if (!err) {
    // Several receivers of one group share its port.
    if (group) platform::SockSetReuseAddress(c->socket);
    int r = platform::SockBind(c->socket, local->ip.address, local->ip.port);
    if (r == 0 && ttl) r = platform::SockSetMulticastTtl(c->socket, *ttl);
    if (r == 0 && group) r = platform::SockJoinGroup(c->socket, *group, local->ip.address);
    if (r < 0) err = SockToMgErr(-r);
    if (err == kNCErrPending) err = kErrGeneric;
  }
  if (err) {
    NCCloseLocked(c);
    return err;
  }
  *out = c->id;
  return kErrNone;
}
