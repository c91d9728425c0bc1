// Clients of the engine: objects that a program loading the engine library
// registers. The first client starts the engine; each client's start runs
// on the engine's main thread, posted through the event queue, and waiters
// block on the client's ready event until it has run.
//
// A client is a record {operations table, kind, value, status, ready flag,
// ready event} (24 bytes); its operations, in slot order, are: the level
// code its calls are posted with (1: delivered only at the main loop's
// root level; 0: at any nesting level), the start (main thread, once;
// ends by setting the ready flag and freeing the event), the destructor
// (bit 0 of its flags also frees the object) and the yield flag passed to
// pumping waits and synchronous runs.
//
// Kinds: 1 ZRDLLClient, a library built from VIs (its start opens the VIs
// of its list and builds an entry-point pool for each); 2
// ZRAnyLevelClient (ready at once); 3 ZRRootLevelClient (status 0, then
// ready, at the root level); 4 ZRUIThreadClient, the client of a thread
// that runs the engine's user interface (as kind 2).
//
// A library built from VIs calls each exported VI as: ReserveEPDS, write
// the inputs through the reservation's parameter entries (CopyDefForZRDLL
// for an input the caller does not supply), CallVIFromDll, read the
// outputs, ReleaseEPDS; ReleaseThreadEC when a calling thread ends.
#pragma once

#include <cstddef>

#include "zr/thread.h"
#include "zr/types.h"

struct ZRClient;
struct ZRClientOps {
  int32 (*callLevel)(ZRClient *client);
  void (*start)(ZRClient *client);
  ZRClient *(*destroy)(ZRClient *client, int32 flags);
  int32 (*yieldFlag)(ZRClient *client);
};

struct ZRClient {
  const ZRClientOps *ops;
  int32 kind;
  int32 value;
  MgErr status;
  int32 ready;
  ThEvent *event;
};
static_assert(sizeof(void *) != 4 || sizeof(ZRClient) == 24, "a client is 24 bytes");

struct EPPool;
// Kind 1: the entry count, one pool per VI in list order (null where the
// VI could not be opened) and the name that caused the first error.
struct ZRDLLClient : ZRClient {
  int32 entryCount;
  EPPool **pools;
  char *detail;
};
static_assert(sizeof(void *) != 4 || sizeof(ZRDLLClient) == 36, "a library client is 36 bytes");
struct ZRAnyLevelClient : ZRClient {};
struct ZRRootLevelClient : ZRClient {};
struct ZRUIThreadClient : ZRAnyLevelClient {};

// The VI list of a kind-1 client: n strings, the file names of the VIs in
// entry-point order, then the folder (or VI library) that holds them.
struct ZRVIList {
  int32 n;
  const char **names;
};

// A reserved instance: the type table of the VI's connectors, the
// instance's parameter entries (8 bytes a connector, the first word the
// address of the connector's value) and the instance (its proxy caller).
// Cleared: {0, 0, null}.
struct EPDSReservation {
  uInt32 typeTable;
  uInt32 params;
  void *instance;
};

// Construction and destruction of each kind (the base is kind 100000: it
// creates the event taken and keeps that call's result as the status).
void ZRClientConstruct(ZRClient *client);
void ZRClientDestruct(ZRClient *client);
void ZRAnyLevelClientConstruct(ZRAnyLevelClient *client);
void ZRRootLevelClientConstruct(ZRRootLevelClient *client);
void ZRUIThreadClientConstruct(ZRUIThreadClient *client);
void ZRDLLClientConstruct(ZRDLLClient *client);
// Waits until the client is ready or failed (pumping on the main thread):
// its status; the engine's start-up error when there was one.
MgErr ZRClientWaitReady(ZRClient *client);

// Starts the engine for a library client and creates a client of kind 1
// to 4 (2 for another kind or without memory), posting its start to the
// main thread. A null out pointer only starts the engine.
ZR_EXPORT [[nodiscard]] MgErr InitZRClient(ZRClient **out, uInt32 kind, int32 value);
// Waits until the client's start has run: its status; 1018 for a null
// client or a kind outside 1 to 4.
ZR_EXPORT [[nodiscard]] MgErr WaitZRClientReady(ZRClient *client);
// Ends a client (any thread; result always 0): a start still queued is
// removed (the client never starts and is destroyed), else the client is
// waited for and its teardown posted. The last client to go quits the
// engine. An address that cannot be read is ignored.
ZR_EXPORT MgErr UninitZRClient(ZRClient *client);
// Starts a thread that registers a kind-4 client and, when it is the
// engine's main thread, runs the main loop until the engine quits; the
// named library stays loaded until the client is ready. 0; 1 while the
// engine is quitting for its last client; else the thread's start error.
ZR_EXPORT MgErr InitUIThreadClient(ZRClient **out, const char *library);
// 1 when version is exactly 0x07158001; *out (when given) gets that
// version once the engine is started, else 0.
ZR_EXPORT int32 _CompatibleWithZorrelVersion(int32 version, int32 *out);
constexpr int32 kZRLibraryVersion = 0x07158001;

// Entry points of a library built from VIs (kind-1 clients; 1018 for
// anything else, a bad index, reservation or slot).
ZR_EXPORT MgErr WaitZRDLLReady(ZRClient *client, char *text, int32 size);
ZR_EXPORT MgErr ReserveEPDS(uInt32 entry, ZRClient *client, EPDSReservation *out, int32 *slot);
ZR_EXPORT MgErr CallVIFromDll(uInt32 entry, ZRClient *client, EPDSReservation *reservation);
ZR_EXPORT MgErr ReleaseEPDS(uInt32 entry, ZRClient *client, EPDSReservation *reservation, int32 slot);
ZR_EXPORT void *ReleaseThreadEC(void);
// Copies the default value of the control on the connector into the
// connector's value: 0; 1 (nothing copied) for a missing reservation or a
// connector no control carries.
ZR_EXPORT MgErr CopyDefForZRDLL(EPDSReservation *reservation, int32 connector);

// The engine's start-up failed with err: every client not yet started
// gets it as its status and its waiters are woken (its posted start will
// never run). Nothing for 0.
void ZRClientsStartFailed(MgErr err);
// Whether the last client has gone and the engine is quitting.
bool ZRClientsQuitting(void);
void ZRClientsSetQuitting(bool quitting);
