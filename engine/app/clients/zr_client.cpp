// The client base, the kind-2 engine client and the kind-4 client a
// user-interface thread registers (it behaves as the engine client), and creating, waiting for and ending clients. A client's start-up action is posted to the
// user-interface thread as a call event; a waiter blocks on the client's
// event until the action has signalled it.
#include <new>

#include "zr/client.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/manager.h"

namespace {
int32 One(ZRClient *) { return 1; }
int32 Zero(ZRClient *) { return 0; }
void NoStartUp(ZRClient *) {}

ZRClient *DestroyBase(ZRClient *client, int32 flags) {
  ZRClientDestruct(client);
  if (flags & 1) ::operator delete(client, std::nothrow);
  return client;
}

ZRClient *DestroyEngine(ZRClient *client, int32 flags) {
  ZREngineClientDestruct(client);
  if (flags & 1) ::operator delete(client, std::nothrow);
  return client;
}

const ZRClientOps kBaseOps = {One, NoStartUp, DestroyBase, One};
const ZRClientOps kEngineOps = {Zero, ZREngineClientStartUp, DestroyEngine, One};

void RunStartUp(intptr_t client, intptr_t, intptr_t, intptr_t) {
  auto *c = reinterpret_cast<ZRClient *>(client);
  c->ops->startUp(c);
}

void RunTeardown(intptr_t client, intptr_t, intptr_t, intptr_t) {
  auto *c = reinterpret_cast<ZRClient *>(client);
  c->ops->destroy(c, 1);
}
}  // namespace

void ZRClientConstruct(ZRClient *client) {
  client->ops = &kBaseOps;
  client->kind = 100000;
  client->event = nullptr;
  client->status = ThEventCreate(&client->event, nullptr, 0);
  client->ready = 0;
}

void ZRClientDestruct(ZRClient *client) {
  client->ops = &kBaseOps;
  if (client->event) ThEventDestroy(client->event);
  client->event = nullptr;
}

void ZREngineClientConstruct(ZRClient *client) {
  ZRClientConstruct(client);
  client->ops = &kEngineOps;
  client->kind = 2;
}

void ZREngineClientStartUp(ZRClient *client) {
  client->ready = 1;
  ThEventSignal(client->event);
}

void ZREngineClientDestruct(ZRClient *client) {
  client->ops = &kEngineOps;
  ZRClientDestruct(client);
}

void ZRUIThreadClientConstruct(ZRUIThreadClient *client) {
  ZREngineClientConstruct(client);
  client->ops = &kEngineOps;
  client->kind = 4;
}

MgErr InitZRClient(ZRClient **out, int32 kind, int32 value) {
  const MgErr err = MgInitLibraryClient();
  if (err || !out) return err;
  *out = nullptr;
  // Only the user-interface thread's client is built into this engine.
  if (kind != 4) return kErrMemFull;
  void *memory = ::operator new(sizeof(ZRUIThreadClient), std::nothrow);
  if (!memory) return kErrMemFull;
  auto *client = static_cast<ZRUIThreadClient *>(memory);
  ZRUIThreadClientConstruct(client);
  if (const MgErr status = client->status) {
    client->ops->destroy(client, 1);
    return status;
  }
  *out = client;
  client->value = value;
  return WPostCallEvent(RunStartUp, 0, client->ops->deliveryLevel(client), 0, intptr_t(client), 0, 0, 0, nullptr);
}

MgErr WaitZRClientReady(ZRClient *client) {
  if (!client || client->kind < 1 || client->kind > 4) return kErrNotAClient;
  if (const MgErr failed = MgFirstStartError()) {
    client->status = failed;
    return failed;
  }
  if (!client->ready && !client->status) {
    ThEventWaitPumping(client->event, client->ops->handlesMessages(client));
    // Other waiters of the same client pass too.
    ThEventSignal(client->event);
  }
  return client->status;
}

void UninitZRClient(ZRClient *client) {
  if (client && WPostCallEvent(RunTeardown, 0, kLevelAnyDepth, 0, intptr_t(client), 0, 0, 0, nullptr) != kErrNone)
    DPrintf("ZR client 0x%lx not torn down: its event could not be posted",
            static_cast<unsigned long>(uintptr_t(client)));
}
