// Start-up and shutdown of the network connection layer, and its start on
// first use: the locks and the poll occurrence at manager start-up; the
// configuration, the jars and the notifier thread when an operation first
// needs them.
#include "files/net/net_internal.h"
#include "platform/process/quit_signals.h"
#include "platform/net/socket.h"
#include "platform/net/socket_notifier.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/memory.h"

NCLayer gNC;

MgErr NCInit(void) {
  if (gNC.rights) return kErrNone;
  if (ThMutexCreate(&gNC.rights, nullptr) || ThMutexCreate(&gNC.sending, nullptr) ||
      ThMutexCreate(&gNC.freeList, nullptr) || ThMutexCreate(&gNC.queueLock, nullptr))
    return kErrMemFull;
  gNC.poll = AllocOccur();
  if (!gNC.poll) {
    DPrintf("NCInit: Couldn't alloc gPoll occurrence");
    return kErrMemFull;
  }
  gNC.pollHdlr = AllocOccurHdlr(gNC.poll, NCPollHandler, nullptr);
  if (!gNC.pollHdlr) {
    DPrintf("NCInit: Couldn't alloc gPoll oHdlr");
    return kErrMemFull;
  }
  return OnOccurrence(gNC.pollHdlr, 1);
}

namespace {
bool ConfigBool(const char *key, bool value) {
  Bool32 v = value;
  (void)CfgGetDefaultC(kCfgBool, key, &v);  // a missing or bad key reads as false
  return v != 0;
}

int32 ConfigInt(const char *key, int32 value) {
  (void)CfgGetDefaultC(kCfgInt, key, &value);  // a missing or bad key keeps the default
  return value;
}

MgErr StartLocked() {
  gNC.dnsLookup = ConfigBool("DNSLookupEnabled", true);
  gNC.reuseAddr = ConfigBool("SocketSetReuseAddr", false);
  gNC.backlog = ConfigInt("SocketListenBacklog", 5);
  gNC.sendBuffer = ConfigInt("SocketSendBufferSize", -1);
  gNC.recvBuffer = ConfigInt("SocketRecvBufferSize", -1);
  gNC.sendChunk = ConfigInt("SocketSendChunkSize", -1);
  gNC.conns = MCNewJar();
  if (!gNC.conns) {
    DPrintf("NCInit: Couldn't alloc new cookie jar");
    return kErrMemFull;
  }
  gNC.blocks = MCNewJar();
  if (!gNC.blocks) {
    DPrintf("NCInit: Couldn't alloc new param cookie jar");
    return kErrMemFull;
  }
  if (!ConfigBool("netconn", true)) return kErrNotSupported;
  // A send to a peer that has gone must give an error, never end the
  // process: sends use MSG_NOSIGNAL, and the signal is ignored besides for
  // any other writer of a socket.
  platform::IgnoreBrokenPipe();
  if (!platform::SockNotifierStart(NCSocketNote)) {
    DPrintf("CreateWinsockAsyncSelectThread");
    return kErrNotSupported;
  }
  return kErrNone;
}
}  // namespace

MgErr NCEnsureInit(void) {
  if (__atomic_load_n(&gNC.started, __ATOMIC_ACQUIRE) == 1) return kErrNone;
  if (!gNC.rights) return kErrNotSupported;
  ThMutexLock lock(gNC.rights);
  if (gNC.started == 0) {
    gNC.startError = StartLocked();
    __atomic_store_n(&gNC.started, gNC.startError ? -1 : 1, __ATOMIC_RELEASE);
  }
  return gNC.startError;
}

void NCExit(void) {
  if (!gNC.rights) return;
  if (gNC.conns) {
    UHandle list = nullptr;
    {
      ThMutexLock lock(gNC.rights);
      if (MCGetCookieList(gNC.conns, &list) != kErrNone && list) {
        AZDisposeHandle(list);
        list = nullptr;
      }
    }
    const int32 count = list ? *reinterpret_cast<int32 *>(*list) : 0;
    for (int32 i = 0; i < count; ++i) (void)NCClose(reinterpret_cast<NCConnID *>(*list + 4)[i]);
    if (list) AZDisposeHandle(list);
  }
  NCDeliverCallbacks(false);
  platform::SockNotifierStop();
  NCDisposeAllRecords();
  if (gNC.conns) MCDisposeJar(gNC.conns);
  if (gNC.blocks) MCDisposeJar(gNC.blocks);
  DeallocOccurHdlr(gNC.pollHdlr);
  DeallocOccur(gNC.poll);
  ThMutexDestroy(gNC.queueLock);
  ThMutexDestroy(gNC.freeList);
  ThMutexDestroy(gNC.sending);
  ThMutexDestroy(gNC.rights);
  gNC = NCLayer{};
}
