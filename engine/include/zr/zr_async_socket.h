// Objects the engine makes for the data-sharing client library through
// CreateZRClassInstance: an asynchronous TCP socket (class 1) and a thread
// service (class 8). Both are COM-style: the first word points to a table
// of stdcall methods that take the object first; slots 0 to 2 are query
// interface, add reference and release, and results are HRESULTs.
#pragma once

#include "zr/cookie_jar.h"
#include "zr/network.h"
#include "zr/occurrences.h"
#include "zr/thread.h"
#include "zr/types.h"
#include "zr/variant.h"
#include "zr/vi_run.h"

// HRESULTs of these objects.
constexpr int32 kHrOk = 0;
constexpr int32 kHrFail = int32(0x80004005u);
constexpr int32 kHrNotImplemented = int32(0x80004001u);
// A network result as an HRESULT: 0 stays 0, e becomes 0x800A0000 | (18000 + e).
int32 NetErrToHResult(MgErr err);

// The client's callback object, as the socket calls it (slot 4 unused).
struct ZRSocketClient;
struct ZRSocketClientOps {
  int32(ZR_STDCALL *QueryInterface)(ZRSocketClient *self, const void *id, void **out);
  int32(ZR_STDCALL *AddRef)(ZRSocketClient *self);
  int32(ZR_STDCALL *Release)(ZRSocketClient *self);
  int32(ZR_STDCALL *Connected)(ZRSocketClient *self, int32 result);
  int32(ZR_STDCALL *Unused4)(ZRSocketClient *self);
  // Null from the demonstration timer and for data that came at once,
  // else the read's result.
  int32(ZR_STDCALL *DataAvailable)(ZRSocketClient *self, intptr_t resultOrNull);
  int32(ZR_STDCALL *WriteDone)(ZRSocketClient *self, int32 result);
  int32(ZR_STDCALL *Closed)(ZRSocketClient *self, int32 result);
};
struct ZRSocketClient {
  const ZRSocketClientOps *operations;
};

constexpr int32 kZRSocketBufferSize = 2048;
// The demonstration server's address: compared, never connected to.
constexpr char kZRDemoServerAddress[] = "share.invalid:443";
static_assert(sizeof kZRDemoServerAddress == 18);
// Milliseconds between the demonstration timer's notifications.
constexpr uInt32 kZRDemoPeriod = 2000;

struct ZRAsyncSocket;
struct ZRAsyncSocketOps {
  int32(ZR_STDCALL *QueryInterface)(ZRAsyncSocket *self, const void *id, void **out);
  int32(ZR_STDCALL *AddRef)(ZRAsyncSocket *self);
  int32(ZR_STDCALL *Release)(ZRAsyncSocket *self);
  // (client, unused, "host:port" text, time-out in ms)
  int32(ZR_STDCALL *Connect)(ZRAsyncSocket *self, ZRSocketClient *client, void *unused, const char *address,
                             int32 timeout);
  int32(ZR_STDCALL *Unused4)(ZRAsyncSocket *self);
  int32(ZR_STDCALL *Unused5)(ZRAsyncSocket *self);
  // Copies the address text into the caller's string object.
  int32(ZR_STDCALL *Address)(ZRAsyncSocket *self, FlexBuffer *text);
  int32(ZR_STDCALL *Unused7)(ZRAsyncSocket *self);
  int32(ZR_STDCALL *Close)(ZRAsyncSocket *self);
  int32(ZR_STDCALL *Read)(ZRAsyncSocket *self, void *buffer, int32 length, int32 *count);
  int32(ZR_STDCALL *Write)(ZRAsyncSocket *self, const void *buffer, int32 length, int32 timeout);
  int32(ZR_STDCALL *GetLastResult)(ZRAsyncSocket *self);
  void *(ZR_STDCALL *Destroy)(ZRAsyncSocket *self, int32 flags);  // bit 0 frees the memory
  int32(ZR_STDCALL *SetLastResult)(ZRAsyncSocket *self, int32 result);
};

struct ZRAsyncSocket {
  const ZRAsyncSocketOps *operations;
  NCConnID conn;  // 0 when closed
  Cookie cookie;  // in the socket jar, for the network callbacks
  NCAddr remote;
  ZRSocketClient *client;  // referenced while held
  UPtr addressText;        // Pascal string
  int32 lastResult;
  int32 refCount;
  int32 waiting;  // a background read is pending
  int32 available;
  int32 readPosition;
  uInt8 buffer[kZRSocketBufferSize];
  int32 readCallbackInProgress;
  Occurrence demoOccurrence;
  OccurHdlr demoHandler;
};

// A socket with one reference; null without memory or without the jar.
ZRAsyncSocket *NewZRAsyncSocket(void);
// The socket jar (engine start and shutdown).
[[nodiscard]] MgErr InitZRSocketJar(void);
void DisposeZRSocketJar(void);
// The clock of the demonstration timer (null: MilliSecs).
void SetZRSocketClock(MilliSecsSource source);

// Procedures the client hands to the thread service.
typedef int32(ZR_STDCALL *ZRThreadProc)(void *argument);
typedef void(ZR_STDCALL *ZRWakerProc)(void *argument);

struct ThreadService;
struct ThreadServiceOps {
  int32(ZR_STDCALL *QueryInterface)(ThreadService *self, const void *id, void **out);
  int32(ZR_STDCALL *AddRef)(ThreadService *self);
  int32(ZR_STDCALL *Release)(ThreadService *self);
  // The new thread services its own pending occurrence handlers; when
  // handlers are queued for it, its waker is called with its argument.
  int32(ZR_STDCALL *CreateThread)(ThreadService *self, ZRThreadProc procedure, void *argument, ZRWakerProc waker,
                                  void *wakerArgument);
  int32(ZR_STDCALL *CreateThreadNoWaker)(ThreadService *self, ZRThreadProc procedure, void *argument);
  int32(ZR_STDCALL *ServiceOccurrences)(ThreadService *self);
  int32(ZR_STDCALL *AddFour)(ThreadService *self, int32 value, int32 *out);
  // The thread, or null for the calling thread.
  int32(ZR_STDCALL *DestroyThread)(ThreadService *self, ThThread *thread);
  void *(ZR_STDCALL *Destroy)(ThreadService *self, int32 flags);  // bit 0 frees the memory
};

struct ThreadService {
  const ThreadServiceOps *operations;
  ThThread *thread;  // the last thread created
  int32 threadIndex;
  int32 refCount;
};

ThreadService *NewThreadService(void);

// The class factory handed to the data-sharing client: class 1 a socket,
// class 8 a thread service, each with one reference; null for other
// classes and on failure.
ZR_EXPORT void *CreateZRClassInstance(int32 classId);
