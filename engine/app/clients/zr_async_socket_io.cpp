// Reading and writing of the data-sharing client's socket: the background
// read that fills the socket's buffer and tells the client, the client's
// reads from that buffer, and writes that block their caller until the
// network layer has finished them.
#include <atomic>
#include <cstring>

#include "app/clients/zr_async_socket_internal.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/exec.h"

namespace {

void *ContextOf(ZRAsyncSocket *socket) { return reinterpret_cast<void *>(uintptr_t(socket->cookie)); }

// The network callback of a background read.
void ReadDone(NCEvt *event, NCConnID) {
  ZRAsyncSocket *socket = ZRSocketFromCookie(event->context);
  if (!socket) return;
  if (ZRSocketClient *client = socket->client) {
    socket->readCallbackInProgress = 1;
    if (event->err == kNCErrClosed) {
      socket->waiting = 0;
      client->operations->Closed(client, NetErrToHResult(event->err));
    } else {
      socket->waiting = 0;
      socket->available = event->io.done;
      client->operations->DataAvailable(client, NetErrToHResult(event->err));
      ZRSocketStartWaitForData(socket);
    }
    socket->readCallbackInProgress = 0;
  }
  ZRSocketRelease(socket);
}

// Data that came at once is announced from the main thread.
void AnnounceData(intptr_t argument, intptr_t, intptr_t, intptr_t) {
  auto *socket = reinterpret_cast<ZRAsyncSocket *>(argument);
  if (ZRSocketClient *client = socket->client) {
    if (socket->waiting) DWarn("Handling new asynchronous socket data when waiting for data\n");
    client->operations->DataAvailable(client, 0);
    ZRSocketStartWaitForData(socket);
  }
  ZRSocketRelease(socket);
}

struct WriteStatus {
  std::atomic<int32> word{kNCErrPending};
};

void WriteDone(NCEvt *event, NCConnID) {
  auto *status = static_cast<WriteStatus *>(event->context);
  if (!status || status->word.load() != kNCErrPending) {
    DWarn("Error code destination is invalid during write call back\n");
    return;
  }
  status->word.store(event->err);
}

// One pause of a waiting write: the callback may need this thread.
void PauseWrite() {
  WSleep(1);
  if (ThIsMainThread()) ThYield(1);
  (void)ServiceMyOccurrences();
}

// One start of the write; *waited tells whether it went pending first.
MgErr WriteOnce(ZRAsyncSocket *socket, const void *buffer, int32 length, int32 timeout, bool *waited) {
  WriteStatus status;
  int32 count = length;
  MgErr err = NCWriteConn(socket->conn, buffer, &count, timeout, WriteDone, &status);
  *waited = err == kNCErrPending;
  if (err != kNCErrPending) return err;
  while ((err = status.word.load()) == kNCErrPending) PauseWrite();
  return err;
}
}  // namespace

void ZRSocketStartWaitForData(ZRAsyncSocket *socket) {
  if (socket->waiting) DWarn("Start waiting for data at unexpected state\n");
  socket->readPosition = 0;
  int32 count = kZRSocketBufferSize;
  const MgErr err = NCReadConn(socket->conn, socket->buffer, &count, -1, ReadDone, ContextOf(socket), kNCReadImmediate);
  if (err == kNCErrPending) {
    socket->waiting = 1;
  } else if (err != kErrNone) {
    DPrintf("StartWaitForData:  unhandled NCRead2 error return of %d", int(err));
  } else {
    socket->available = count;
    ZRSocketAddRef(socket);
    if (WPostProcCall(AnnounceData, intptr_t(socket), 0, 0, 0) != kErrNone) {
      DPrintf("StartWaitForData: the data that came at once could not be announced");
      ZRSocketRelease(socket);
    }
  }
}

int32 ZR_STDCALL ZRSocketRead(ZRAsyncSocket *socket, void *buffer, int32 length, int32 *count) {
  if (!count) return NetErrToHResult(kErrArg);
  *count = 0;
  if (socket->waiting || length <= 0 || !buffer) return kHrOk;
  auto *out = static_cast<uInt8 *>(buffer);
  const int32 buffered = socket->available - socket->readPosition;
  if (buffered > length) {
    std::memcpy(out, socket->buffer + socket->readPosition, size_t(length));
    socket->readPosition += length;
    *count = length;
    return kHrOk;
  }
  if (buffered > 0) std::memcpy(out, socket->buffer + socket->readPosition, size_t(buffered));
  *count = buffered > 0 ? buffered : 0;
  socket->readPosition = socket->available = 0;
  int32 more = length - *count;
  if (more > 0 && socket->conn) {
    // Whatever has arrived already; nothing is waited for.
    (void)NCReadConn(socket->conn, out + *count, &more, 0, nullptr, nullptr, kNCReadImmediate);
    *count += more > 0 ? more : 0;
  }
  return kHrOk;
}

int32 ZR_STDCALL ZRSocketWrite(ZRAsyncSocket *socket, const void *buffer, int32 length, int32 timeout) {
  ZRSocketAddRef(socket);
  MgErr err;
  for (;;) {
    bool waited = false;
    err = WriteOnce(socket, buffer, length, timeout, &waited);
    if (err != kNCErrBusy) break;
    // A pending write that completed busy starts again at once; busy at
    // once is retried only by a write that may wait for ever.
    if (waited) continue;
    if (timeout != -1) break;
    PauseWrite();
  }
  const int32 result = NetErrToHResult(err);
  socket->lastResult = result;
  if (__atomic_load_n(&socket->refCount, __ATOMIC_ACQUIRE) <= 1 || !socket->client)
    DPrintf("no one to return messages to");
  else
    socket->client->operations->WriteDone(socket->client, result);
  ZRSocketRelease(socket);
  return result;
}
