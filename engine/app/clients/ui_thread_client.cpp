// The client a user-interface thread registers with the engine (kind 4):
// built on the kind-2 engine client, with a destroy operation of its own.
#include <new>

#include "zr/client.h"

namespace {
int32 Zero(ZRClient *) { return 0; }
int32 One(ZRClient *) { return 1; }

ZRClient *Destroy(ZRClient *client, int32 flags) {
  ZREngineClientDestruct(client);
  if (flags & 1) ::operator delete(client, std::nothrow);
  return client;
}

const ZRClientOps kOps = {Zero, ZREngineClientStartUp, Destroy, One};
}  // namespace

void ZRUIThreadClientConstruct(ZRUIThreadClient *client) {
  ZREngineClientConstruct(client);
  client->ops = &kOps;
  client->kind = 4;
}
