// The asynchronous socket of the data-sharing client: its method table,
// references, connecting, the demonstration timer, closing and
// destruction. Network callbacks find the socket through its cookie in the
// socket jar, so a callback that comes after the socket went finds
// nothing.
#include <cstring>
#include <mutex>
#include <new>

#include "app/clients/zr_async_socket_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/time.h"

namespace {
CookieJar gJar;
// Guards the jar's life and pairs each lookup with its new reference, so
// that a socket whose count reached 0 is never picked up again.
std::mutex gJarLock;
MilliSecsSource gClock;

uInt32 Now() { return gClock ? gClock() : MilliSecs(); }

int32 ZR_STDCALL QueryInterface(ZRAsyncSocket *, const void *, void **) { return kHrFail; }
int32 ZR_STDCALL NotImplemented(ZRAsyncSocket *) { return kHrNotImplemented; }

void EndDemoTimer(ZRAsyncSocket *socket) {
  if (socket->demoHandler) DeallocOccurHdlr(socket->demoHandler);
  if (socket->demoOccurrence) DeallocOccur(socket->demoOccurrence);
  socket->demoHandler = 0;
  socket->demoOccurrence = 0;
}

void ArmDemoTimer(ZRAsyncSocket *socket) {
  if (OnOccurrence(socket->demoHandler, 1) != kErrNone ||
      OccurAtTime(socket->demoOccurrence, Now() + kZRDemoPeriod) != kErrNone)
    DWarn("the demonstration timer of a data-sharing socket could not be armed");
}

// Each firing tells the client that data is there and sets the next one.
void DemoTick(void *argument) {
  auto *socket = static_cast<ZRAsyncSocket *>(argument);
  if (!socket->demoHandler) return;
  if (ZRSocketClient *client = socket->client) client->operations->DataAvailable(client, 0);
  if (socket->demoHandler) ArmDemoTimer(socket);
}

int32 StartDemoTimer(ZRAsyncSocket *socket) {
  socket->demoOccurrence = AllocOccur();
  if (socket->demoOccurrence) socket->demoHandler = AllocOccurHdlr(socket->demoOccurrence, DemoTick, socket);
  if (!socket->demoHandler) {
    EndDemoTimer(socket);
    return kHrFail;
  }
  ArmDemoTimer(socket);
  return kHrOk;
}

// The host before the first colon and the decimal port after it; 1 for a
// text without a colon, longer than 255 characters or with a port that is
// not a number from 0 to 65535.
MgErr ParseAddress(const char *text, uInt8 *host, uInt16 *port) {
  const size_t length = strnlen(text, 256);
  const char *colon = static_cast<const char *>(std::memchr(text, ':', length));
  if (length > 255 || !colon) return kErrArg;
  host[0] = uInt8(colon - text);
  std::memcpy(host + 1, text, host[0]);
  const char *digits = colon + 1;
  if (*digits == '\0') return kErrArg;
  uInt32 value = 0;
  for (const char *p = digits; *p; ++p) {
    if (*p < '0' || *p > '9') return kErrArg;
    value = value * 10 + uInt32(*p - '0');
    if (value > 0xFFFF) return kErrArg;
  }
  *port = uInt16(value);
  return kErrNone;
}

MgErr StoreAddressText(ZRAsyncSocket *socket, const char *text) {
  const size_t length = strnlen(text, 255);
  UPtr copy = DSNewPtr(length + 1);
  if (!copy) return kErrMemFull;
  copy[0] = uInt8(length);
  std::memcpy(copy + 1, text, length);
  DSDisposePtr(socket->addressText);
  socket->addressText = copy;
  return kErrNone;
}

// The network callback of a pending connect.
void ConnectDone(NCEvt *event, NCConnID) {
  ZRAsyncSocket *socket = ZRSocketFromCookie(event->context);
  if (!socket) return;
  if (ZRSocketClient *client = socket->client) {
    const int32 result = NetErrToHResult(event->err);
    socket->lastResult = result;
    client->operations->Connected(client, result);
    if (event->err == kErrNone) ZRSocketStartWaitForData(socket);
  }
  ZRSocketRelease(socket);
}

int32 ZR_STDCALL Close(ZRAsyncSocket *socket) {
  EndDemoTimer(socket);
  // The client is let go before the connection closes, so a read
  // completion that the close brings about does not notify it a second
  // time.
  ZRSocketClient *client = socket->client;
  socket->client = nullptr;
  MgErr err = kErrNone;
  if (socket->conn) err = NCClose(socket->conn);
  socket->conn = 0;
  socket->waiting = 0;
  const int32 result = NetErrToHResult(err);
  if (client) {
    client->operations->Closed(client, result);
    client->operations->Release(client);
  }
  return result;
}

int32 ZR_STDCALL Connect(ZRAsyncSocket *socket, ZRSocketClient *client, void *, const char *address, int32 timeout) {
  Close(socket);
  if (!address) return kErrArg;
  socket->client = client;
  if (client) client->operations->AddRef(client);
  if (std::strncmp(address, kZRDemoServerAddress, sizeof kZRDemoServerAddress) == 0) return StartDemoTimer(socket);

  if (StoreAddressText(socket, address) != kErrNone) return NetErrToHResult(kErrMemFull);
  std::memset(&socket->remote, 0, sizeof socket->remote);
  uInt8 host[256];
  uInt16 port = 0;
  // Address texts that do not resolve answer the plain error, as the
  // client expects; no connection is made.
  if (ParseAddress(address, host, &port) != kErrNone) return kErrArg;
  if (const MgErr err = NCAddrFromHostName(host, &socket->remote)) return err;
  if (socket->remote.family != kNCFamilyIP) return kErrArg;
  socket->remote.ip.port = port;

  NCConnID conn = 0;
  const MgErr err = NCConnectAddr(nullptr, &socket->remote, ConnectDone,
                                  reinterpret_cast<void *>(uintptr_t(socket->cookie)), timeout, &conn, 0);
  if (err == kErrNone || err == kNCErrPending) socket->conn = conn;
  const int32 result = NetErrToHResult(err);
  socket->lastResult = result;
  if (err == kNCErrPending) return result;
  const int32 answer = client ? client->operations->Connected(client, result) : result;
  // A connection made at once reads in the background like one that
  // completed later.
  if (err == kErrNone && socket->conn) ZRSocketStartWaitForData(socket);
  return answer;
}

int32 ZR_STDCALL Address(ZRAsyncSocket *socket, FlexBuffer *text) {
  if (!text) return NetErrToHResult(kErrArg);
  const int32 length = socket->addressText ? socket->addressText[0] : 0;
  // The length is set first so that the buffer holds the text.
  if (const int32 status = text->operations->SetLength(text, length, 1)) return status;
  if (length == 0) return kHrOk;
  uInt8 *out = text->operations->WritePointer(text);
  if (!out) return kHrFail;
  std::memcpy(out, socket->addressText + 1, size_t(length));
  return kHrOk;
}

int32 ZR_STDCALL GetLastResult(ZRAsyncSocket *socket) { return socket->lastResult; }
int32 ZR_STDCALL SetLastResult(ZRAsyncSocket *socket, int32 result) { return socket->lastResult = result; }

void *ZR_STDCALL Destroy(ZRAsyncSocket *socket, int32 flags) {
  if (socket->readCallbackInProgress) DWarn("Destroying ZR Asynchronous Socket when read callback is in progress\n");
  Close(socket);
  {
    std::lock_guard<std::mutex> lock(gJarLock);
    if (gJar && socket->cookie) MCDisposeCookie(gJar, socket->cookie, nullptr);
  }
  socket->cookie = 0;
  DSDisposePtr(socket->addressText);
  socket->addressText = nullptr;
  if (flags & 1) ::operator delete(socket, std::nothrow);
  return socket;
}

const ZRAsyncSocketOps kSocketOps = {
    QueryInterface, ZRSocketAddRef, ZRSocketRelease, Connect,        NotImplemented, NotImplemented, Address,
    NotImplemented, Close,          ZRSocketRead,    ZRSocketWrite,  GetLastResult,  Destroy,        SetLastResult,
};
}  // namespace

int32 NetErrToHResult(MgErr err) { return err == kErrNone ? kHrOk : int32(0x800A0000u | uInt32(18000 + err)); }

int32 ZR_STDCALL ZRSocketAddRef(ZRAsyncSocket *socket) { return __atomic_add_fetch(&socket->refCount, 1, __ATOMIC_ACQ_REL); }

int32 ZR_STDCALL ZRSocketRelease(ZRAsyncSocket *socket) {
  const int32 count = __atomic_sub_fetch(&socket->refCount, 1, __ATOMIC_ACQ_REL);
  if (count == 0) socket->operations->Destroy(socket, 1);
  return count;
}

ZRAsyncSocket *ZRSocketFromCookie(void *cookie) {
  std::lock_guard<std::mutex> lock(gJarLock);
  ZRAsyncSocket *socket = nullptr;
  if (!gJar || MCGetCookieInfo(gJar, Cookie(uintptr_t(cookie)), &socket) != kErrNone || !socket) return nullptr;
  int32 count = __atomic_load_n(&socket->refCount, __ATOMIC_ACQUIRE);
  do {
    if (count == 0) return nullptr;
  } while (!__atomic_compare_exchange_n(&socket->refCount, &count, count + 1, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE));
  return socket;
}

ZRAsyncSocket *NewZRAsyncSocket(void) {
  void *memory = ::operator new(sizeof(ZRAsyncSocket), std::nothrow);
  if (!memory) return nullptr;
  std::memset(memory, 0, sizeof(ZRAsyncSocket));
  auto *socket = static_cast<ZRAsyncSocket *>(memory);
  socket->operations = &kSocketOps;
  socket->refCount = 1;
  {
    std::lock_guard<std::mutex> lock(gJarLock);
    if (gJar) socket->cookie = MCNewCookie(gJar, &socket);
  }
  if (!socket->cookie) {
    ::operator delete(memory, std::nothrow);
    return nullptr;
  }
  return socket;
}

MgErr InitZRSocketJar(void) {
  std::lock_guard<std::mutex> lock(gJarLock);
  if (!gJar) gJar = MCNewJar();
  return gJar ? kErrNone : kErrMemFull;
}

void DisposeZRSocketJar(void) {
  std::lock_guard<std::mutex> lock(gJarLock);
  if (gJar) MCDisposeJar(gJar);
  gJar = nullptr;
}

void SetZRSocketClock(MilliSecsSource source) { gClock = source; }
