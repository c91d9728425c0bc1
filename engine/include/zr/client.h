// Clients of the engine: objects that a program loading the engine
// registers, started on the user-interface thread. A client is a record
// {operations table, kind, value, status, ready flag, event}; its
// operations, in slot order, are: 0 the level kind under which its
// start-up is posted, 1 the start-up action (run on the user-interface
// thread), 2 destroy(flags; bit 0 frees the memory) -> the object, 3
// whether a waiter handles messages while it waits.
#pragma once

#include "zr/thread.h"
#include "zr/types.h"

struct ZRClient;
struct ZRClientOps {
  int32 (*deliveryLevel)(ZRClient *client);
  void (*startUp)(ZRClient *client);
  ZRClient *(*destroy)(ZRClient *client, int32 flags);
  int32 (*handlesMessages)(ZRClient *client);
};

struct ZRClient {
  const ZRClientOps *ops;
  int32 kind;
  int32 value;
  MgErr status;
  int32 ready;
  ThEvent *event;
};

// The client that a user-interface thread registers (kind 4): the kind-2
// engine client under its own destroy operation; it adds no fields.
struct ZRUIThreadClient : ZRClient {};

// The base (kind 100000): creates the event in the taken state and keeps
// that call's result as the status. The kind-2 engine client builds on it.
void ZRClientConstruct(ZRClient *client);
void ZRClientDestruct(ZRClient *client);
void ZREngineClientConstruct(ZRClient *client);
void ZREngineClientDestruct(ZRClient *client);
// The kind-2 start-up action: sets the ready flag and signals the event.
void ZREngineClientStartUp(ZRClient *client);
void ZRUIThreadClientConstruct(ZRUIThreadClient *client);

// Creates a client of the kind (4 here; 2 without memory or for other
// kinds), posts its start-up to the user-interface thread and returns 0.
ZR_EXPORT [[nodiscard]] MgErr InitZRClient(ZRClient **out, int32 kind, int32 value);
// Waits until the client's start-up has run; its status.
ZR_EXPORT [[nodiscard]] MgErr WaitZRClientReady(ZRClient *client);
// Posts the client's destruction to the user-interface thread.
ZR_EXPORT void UninitZRClient(ZRClient *client);
