// The client kinds and their life: creating a client (which starts the
// engine for the first one), waiting until its start has run on the main
// thread, and ending it (a start still queued is taken back; otherwise the
// teardown is posted). Every client holds one count of the manager's
// nesting; the last one to go turns into the engine's quit, leaving the
// one count that the final shutdown takes. Every client that exists is
// listed, so that a start-up of the engine that fails reaches the clients
// already waiting: their posted starts never run once the engine quits.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/threads/fault_guard.h"
#include "zr/app.h"
#include "zr/client.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/manager.h"
#include "zr/quit.h"
#include "zr/ui_loop.h"

// Defined with the entry points: the library client's start and
// destruction.
void ZRDLLClientStart(ZRClient *client);
void ZRDLLClientDestruct(ZRDLLClient *client);

namespace {
constexpr int32 kBaseKind = 100000;
std::atomic<bool> gLastClientQuitting{false};

// The clients made by InitZRClient and not yet destroyed.
std::mutex gClientsLock;
std::vector<ZRClient *> gClients;

void ListClient(ZRClient *client) {
  std::lock_guard<std::mutex> hold(gClientsLock);
  gClients.push_back(client);
}
void UnlistClient(ZRClient *client) {
  std::lock_guard<std::mutex> hold(gClientsLock);
  gClients.erase(std::remove(gClients.begin(), gClients.end(), client), gClients.end());
}

int32 RootLevel(ZRClient *) { return 1; }
int32 AnyLevel(ZRClient *) { return 0; }
int32 Yields(ZRClient *) { return 1; }
void PureStart(ZRClient *) { DAbort("ZRClient::Start called on the base client"); }

void BecomeReady(ZRClient *client) {
  client->ready = 1;
  ThEventSignal(client->event);
}

void ReadyAtOnce(ZRClient *client) { BecomeReady(client); }
void RootLevelStart(ZRClient *client) {
  client->status = kErrNone;
  BecomeReady(client);
}

template <typename Client>
ZRClient *DestroyAs(ZRClient *client, int32 flags) {
  UnlistClient(client);
  if constexpr (std::is_same_v<Client, ZRDLLClient>) {
    ZRDLLClientDestruct(static_cast<ZRDLLClient *>(client));
  } else {
    ZRClientDestruct(client);
  }
  if (flags & 1) {
    static_cast<Client *>(client)->~Client();
    ::operator delete(client, std::nothrow);
  }
  return client;
}

const ZRClientOps kBaseOps = {RootLevel, PureStart, DestroyAs<ZRClient>, Yields};
const ZRClientOps kAnyLevelOps = {AnyLevel, ReadyAtOnce, DestroyAs<ZRAnyLevelClient>, Yields};
const ZRClientOps kRootLevelOps = {RootLevel, RootLevelStart, DestroyAs<ZRRootLevelClient>, Yields};
const ZRClientOps kUIThreadOps = {AnyLevel, ReadyAtOnce, DestroyAs<ZRUIThreadClient>, Yields};
const ZRClientOps kDLLOps = {RootLevel, ZRDLLClientStart, DestroyAs<ZRDLLClient>, Yields};

void RunStart(intptr_t client, intptr_t, intptr_t, intptr_t) {
  auto *c = reinterpret_cast<ZRClient *>(client);
  c->ops->start(c);
}

// The last client gone: the engine quits, keeping one count for the final
// shutdown.
bool LastClientGone() {
  if (MgInitNestingAdd(-1) != 0) return false;
  (void)MgInitNestingAdd(1);
  gLastClientQuitting.store(true);
  return true;
}

void RunTeardown(intptr_t client, intptr_t, intptr_t, intptr_t) {
  auto *c = reinterpret_cast<ZRClient *>(client);
  c->ops->destroy(c, 1);
  if (LastClientGone()) (void)QuitSequence(0, 0);
}

template <typename Client>
ZRClient *NewClient(void (*construct)(Client *)) {
  void *memory = ::operator new(sizeof(Client), std::nothrow);
  if (!memory) return nullptr;
  auto *client = new (memory) Client;
  construct(client);
  return client;
}

// Reads four bytes at the address; a fault ends the read instead of the
// process. Not instrumented: the sanitizer would report the read that the
// guard is there to catch.
__attribute__((no_sanitize("address", "undefined"))) void TouchWord(void *address) {
  (void)*static_cast<volatile const uInt32 *>(address);
}

bool Readable(const void *address) {
  if (!address) return false;
  return platform::RunGuarded(TouchWord, const_cast<void *>(address)) == 0;
}
}  // namespace

void ZRClientConstruct(ZRClient *client) {
  client->ops = &kBaseOps;
  client->kind = kBaseKind;
  client->value = 0;
  client->event = nullptr;
  client->ready = 0;
  client->status = ThEventCreate(&client->event, nullptr, 0);
}

void ZRClientDestruct(ZRClient *client) {
  client->ops = &kBaseOps;
  if (client->event) ThEventDestroy(client->event);
  client->event = nullptr;
}

void ZRAnyLevelClientConstruct(ZRAnyLevelClient *client) {
  ZRClientConstruct(client);
  client->ops = &kAnyLevelOps;
  client->kind = 2;
}

void ZRRootLevelClientConstruct(ZRRootLevelClient *client) {
  ZRClientConstruct(client);
  client->ops = &kRootLevelOps;
  client->kind = 3;
}

void ZRUIThreadClientConstruct(ZRUIThreadClient *client) {
  ZRAnyLevelClientConstruct(client);
  client->ops = &kUIThreadOps;
  client->kind = 4;
}

void ZRDLLClientConstruct(ZRDLLClient *client) {
  ZRClientConstruct(client);
  client->ops = &kDLLOps;
  client->kind = 1;
  client->entryCount = 0;
  client->pools = nullptr;
  client->detail = nullptr;
}

MgErr ZRClientWaitReady(ZRClient *client) {
  if (const MgErr failed = MgFirstStartError()) {
    client->status = failed;
    return failed;
  }
  if (!client->ready && !client->status) {
    // The posted start of a root-level client is delivered only at the
    // root level: waiting for it on the main thread deeper down never ends.
    if (ThIsMainThread() && client->ops->callLevel(client) == 1 && !WIsAtRootLevel())
      DAbort("Welcome to Deadlock. Population - you.");
    ThEventWaitPumping(client->event, client->ops->yieldFlag(client));
    // Every later waiter of the same client passes too.
    ThEventSignal(client->event);
  }
  return client->status;
}

MgErr InitZRClient(ZRClient **out, uInt32 kind, int32 value) {
  if (const MgErr err = MgInitLibraryClient()) return err;
  if (!out) return kErrNone;
  ZRClient *client = nullptr;
  switch (kind) {
    case 1: client = NewClient<ZRDLLClient>(ZRDLLClientConstruct); break;
    case 2: client = NewClient<ZRAnyLevelClient>(ZRAnyLevelClientConstruct); break;
    case 3: client = NewClient<ZRRootLevelClient>(ZRRootLevelClientConstruct); break;
    case 4: client = NewClient<ZRUIThreadClient>(ZRUIThreadClientConstruct); break;
    default: return kErrMemFull;
  }
  if (!client) return kErrMemFull;
  if (const MgErr status = client->status) {
    client->ops->destroy(client, 1);
    return status;
  }
  *out = client;
  client->value = value;
  ListClient(client);
  return WPostProcCall(RunStart, 0, client->ops->callLevel(client), intptr_t(client), 0, 0, 0, kNestingOfPoster,
                       nullptr);
}

MgErr WaitZRClientReady(ZRClient *client) {
  if (!client || client->kind < 1 || client->kind > 4) return kErrNotAClient;
  return ZRClientWaitReady(client);
}

MgErr UninitZRClient(ZRClient *client) {
  if (!MgIsAttached() || !Readable(client)) return kErrNone;
  if (WFlushCallEvents(RunStart, intptr_t(client), 0, 0, 0) == 0) {
    (void)WaitZRClientReady(client);
    if (WPostProcCall(RunTeardown, 0, client->ops->callLevel(client), intptr_t(client), 0, 0, 0, kNestingOfPoster,
                      nullptr) != kErrNone)
      DPrintf("ZR client 0x%lx not torn down: its event could not be posted",
              static_cast<unsigned long>(uintptr_t(client)));
    return kErrNone;
  }
  // Its start was never delivered: nothing will use the client again.
  client->ops->destroy(client, 1);
  if (LastClientGone()) (void)WPostQuitRequest();
  return kErrNone;
}

int32 _CompatibleWithZorrelVersion(int32 version, int32 *out) {
  if (out) *out = MgEngineStarted() ? kZRLibraryVersion : 0;
  return version == kZRLibraryVersion ? 1 : 0;
}

void ZRClientsStartFailed(MgErr err) {
  if (err == kErrNone) return;
  std::lock_guard<std::mutex> hold(gClientsLock);
  for (ZRClient *client : gClients) {
    if (client->ready || client->status) continue;
    client->status = err;
    ThEventSignal(client->event);
  }
}

bool ZRClientsQuitting(void) { return gLastClientQuitting.load(); }
void ZRClientsSetQuitting(bool quitting) { gLastClientQuitting.store(quitting); }
