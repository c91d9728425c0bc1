// The thread service of the data-sharing client: threads that service
// their own pending occurrence handlers. A thread made with a waker keeps
// its waker procedure and argument in a record of its own, so that
// handlers queued for one thread always wake that thread, however many
// threads were made since.
#include <cstring>
#include <mutex>
#include <new>

#include "zr/debug.h"
#include "zr/zr_async_socket.h"

namespace {
struct Waker {
  ZRWakerProc procedure;
  void *argument;
};

// What a new thread needs before it runs the client's procedure.
struct ThreadStart {
  ZRThreadProc procedure;
  void *argument;
  Waker *waker;  // null: the thread keeps the engine's pending list
};

// The waker record of each thread-table slot, freed when the thread is
// destroyed through the service.
Waker *gWakers[kThMaxThreads];
std::mutex gWakersLock;

void CallWaker(void *argument) {
  const Waker *waker = static_cast<const Waker *>(argument);
  waker->procedure(waker->argument);
}

int32 RunThread(void *argument) {
  const ThreadStart start = *static_cast<ThreadStart *>(argument);
  delete static_cast<ThreadStart *>(argument);
  if (start.waker) {
    const int32 slot = ThThreadGetIndex(nullptr);
    if (slot >= 0 && slot < kThMaxThreads) {
      if (OccurAliasThread(slot, slot) != kErrNone || OccurSetThreadWaker(slot, CallWaker, start.waker) != kErrNone)
        DWarn("a data-sharing thread could not install its waker");
      // A record left by an earlier thread of this slot goes once the new
      // waker has replaced it.
      std::lock_guard<std::mutex> lock(gWakersLock);
      delete gWakers[slot];
      gWakers[slot] = start.waker;
    } else {
      delete start.waker;
    }
  }
  return start.procedure(start.argument);
}

int32 Create(ThreadService *service, ZRThreadProc procedure, void *argument, Waker *waker) {
  auto *start = new (std::nothrow) ThreadStart{procedure, argument, waker};
  ThThread *thread = nullptr;
  if (!procedure || !start || ThThreadCreate(&thread, RunThread, start) != kErrNone) {
    delete start;
    delete waker;
    return kHrFail;
  }
  service->thread = thread;
  service->threadIndex = ThThreadGetIndex(thread);
  return kHrOk;
}

int32 ZR_STDCALL QueryInterface(ThreadService *, const void *, void **) { return kHrFail; }
int32 ZR_STDCALL AddRef(ThreadService *service) { return __atomic_add_fetch(&service->refCount, 1, __ATOMIC_ACQ_REL); }

int32 ZR_STDCALL Release(ThreadService *service) {
  const int32 count = __atomic_sub_fetch(&service->refCount, 1, __ATOMIC_ACQ_REL);
  if (count == 0) service->operations->Destroy(service, 1);
  return count;
}

int32 ZR_STDCALL CreateThread(ThreadService *service, ZRThreadProc procedure, void *argument, ZRWakerProc waker,
                              void *wakerArgument) {
  Waker *record = nullptr;
  if (waker) {
    record = new (std::nothrow) Waker{waker, wakerArgument};
    if (!record) return kHrFail;
  }
  return Create(service, procedure, argument, record);
}

int32 ZR_STDCALL CreateThreadNoWaker(ThreadService *service, ZRThreadProc procedure, void *argument) {
  service->thread = nullptr;
  service->threadIndex = 0;
  return Create(service, procedure, argument, nullptr);
}

int32 ZR_STDCALL ServiceOccurrences(ThreadService *) {
  (void)ServiceMyOccurrences();
  return kHrOk;
}

int32 ZR_STDCALL AddFour(ThreadService *, int32 value, int32 *out) {
  if (out) *out = value + 4;
  return kHrOk;
}

int32 ZR_STDCALL DestroyThread(ThreadService *service, ThThread *thread) {
  if (!thread) thread = ThThreadGetCurrent();
  if (!thread) return kHrFail;
  const int32 slot = ThThreadGetIndex(thread);
  if (slot >= 0 && slot < kThMaxThreads) {
    (void)OccurSetThreadWaker(slot, nullptr, nullptr);
    std::lock_guard<std::mutex> lock(gWakersLock);
    delete gWakers[slot];
    gWakers[slot] = nullptr;
  }
  if (service->thread == thread) {
    service->thread = nullptr;
    service->threadIndex = 0;
  }
  ThThreadDestroy(thread);
  return kHrOk;
}

void *ZR_STDCALL Destroy(ThreadService *service, int32 flags) {
  if (flags & 1) ::operator delete(service, std::nothrow);
  return service;
}

const ThreadServiceOps kThreadServiceOps = {
    QueryInterface, AddRef, Release, CreateThread, CreateThreadNoWaker, ServiceOccurrences, AddFour, DestroyThread,
    Destroy,
};
}  // namespace

ThreadService *NewThreadService(void) {
  void *memory = ::operator new(sizeof(ThreadService), std::nothrow);
  if (!memory) return nullptr;
  std::memset(memory, 0, sizeof(ThreadService));
  auto *service = static_cast<ThreadService *>(memory);
  service->operations = &kThreadServiceOps;
  service->refCount = 1;
  return service;
}
