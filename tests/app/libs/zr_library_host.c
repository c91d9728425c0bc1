/* A host program of the kind a library built from VIs runs in: it loads the
 * engine with dlopen, binds the client and entry-point exports by name and
 * calls the VIs of a VI library as functions from four threads at once.
 *
 *   zr_library_host main ENGINE LIBRARY
 *       this thread is the engine's main thread: it waits for the clients
 *       (pumping the engine's events), then runs the main loop while the
 *       calls are made, until the last client's end quits it.
 *   zr_library_host ui ENGINE LIBRARY
 *       the engine's main loop runs on a thread of its own, started
 *       through InitUIThreadClient; this thread only makes calls.
 *
 *   zr_library_host nostart ENGINE LIBRARY
 *       ENGINE lies in a folder without the engine's resource file, so its
 *       start fails: two threads wait for clients of their own while this
 *       thread waits for a library client; every wait must end with the
 *       start's error, printed as "waited: N" for each client.
 *
 * LIBRARY holds "Triple.vi" (three times its input) and "Add Ten.vi" (its
 * input plus 10). Every call's result is printed as "entry INPUT -> OUTPUT";
 * the exit status is 0 when every check passed, else the number of the
 * first that failed (printed too). */
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

typedef int32_t MgErr;
typedef struct {
  uint32_t typeTable;
  uint32_t params;
  void *instance;
} EPDSReservation;
typedef struct {
  int32_t n;
  const char **names;
} VIList;

static MgErr (*InitZRClient)(void **, uint32_t, int32_t);
static MgErr (*WaitZRClientReady)(void *);
static MgErr (*UninitZRClient)(void *);
static MgErr (*InitUIThreadClient)(void **, const char *);
static int32_t (*CompatibleWithVersion)(int32_t, int32_t *);
static MgErr (*WaitZRDLLReady)(void *, char *, int32_t);
static MgErr (*ReserveEPDS)(uint32_t, void *, EPDSReservation *, int32_t *);
static MgErr (*CallVIFromDll)(uint32_t, void *, EPDSReservation *);
static MgErr (*ReleaseEPDS)(uint32_t, void *, EPDSReservation *, int32_t);
static void *(*ReleaseThreadEC)(void);
static MgErr (*CopyDefForZRDLL)(EPDSReservation *, int32_t);
static int32_t (*WMainLoop)(int32_t, int32_t);

enum { kThreads = 4 };
static void *gClient;
static int gEntries[kThreads];
/* What each thread reserved, compared once all have joined. */
static void *gInstances[kThreads];
static uint32_t gParams[kThreads];
static int32_t gSlots[kThreads];
static pthread_barrier_t gAllReserved;
static int gFailed;
static pthread_mutex_t gLock = PTHREAD_MUTEX_INITIALIZER;

static void Fail(int check, const char *what, long value) {
  pthread_mutex_lock(&gLock);
  printf("check %d failed: %s (%ld)\n", check, what, value);
  if (!gFailed) gFailed = check;
  pthread_mutex_unlock(&gLock);
}

static int Bind(void *engine) {
  struct {
    const char *name;
    void **to;
  } binds[] = {
      {"InitZRClient", (void **)&InitZRClient},
      {"WaitZRClientReady", (void **)&WaitZRClientReady},
      {"UninitZRClient", (void **)&UninitZRClient},
      {"InitUIThreadClient", (void **)&InitUIThreadClient},
      {"_CompatibleWithZorrelVersion", (void **)&CompatibleWithVersion},
      {"WaitZRDLLReady", (void **)&WaitZRDLLReady},
      {"ReserveEPDS", (void **)&ReserveEPDS},
      {"CallVIFromDll", (void **)&CallVIFromDll},
      {"ReleaseEPDS", (void **)&ReleaseEPDS},
      {"ReleaseThreadEC", (void **)&ReleaseThreadEC},
      {"CopyDefForZRDLL", (void **)&CopyDefForZRDLL},
      {"WMainLoop", (void **)&WMainLoop},
  };
  for (size_t i = 0; i < sizeof binds / sizeof binds[0]; ++i) {
    *binds[i].to = dlsym(engine, binds[i].name);
    if (!*binds[i].to) {
      printf("no export %s\n", binds[i].name);
      return 0;
    }
  }
  return 1;
}

/* One call of an entry from a thread of the host: reserve, wait until every
 * thread holds its own instance, fill the parameters, run, read, release. */
static void *Caller(void *argument) {
  const int index = (int)(intptr_t)argument;
  const uint32_t entry = (uint32_t)gEntries[index];
  EPDSReservation r;
  int32_t slot = -1;
  MgErr err = ReserveEPDS(entry, gClient, &r, &slot);
  if (err || !r.instance || !r.params || slot < 0) Fail(10, "ReserveEPDS", err);
  gInstances[index] = r.instance;
  gParams[index] = r.params;
  gSlots[index] = slot;
  pthread_barrier_wait(&gAllReserved);
  if (err) return NULL;
  uint32_t *entries = (uint32_t *)(uintptr_t)r.params;
  int32_t *input = (int32_t *)(uintptr_t)entries[0];
  int32_t *output = (int32_t *)(uintptr_t)entries[2];
  /* Both connectors take their controls' defaults (Triple.vi and Add
   * Ten.vi: input 7, output -21); then the input is this thread's own. */
  *input = 12345;
  *output = 54321;
  err = CopyDefForZRDLL(&r, 0);
  if (err != 0 || *input != 7) Fail(11, "CopyDefForZRDLL of the input", err ? err : *input);
  err = CopyDefForZRDLL(&r, 1);
  if (err != 0 || *output != -21) Fail(16, "CopyDefForZRDLL of the output", err ? err : *output);
  /* No control carries connector 2: 1, and nothing is written. */
  if (CopyDefForZRDLL(&r, 2) != 1 || *input != 7 || *output != -21) Fail(17, "CopyDefForZRDLL of connector 2", 0);
  *input = 100 * (index + 1);
  err = CallVIFromDll(entry, gClient, &r);
  if (err) Fail(12, "CallVIFromDll", err);
  const int32_t expected = entry == 0 ? 3 * *input : *input + 10;
  pthread_mutex_lock(&gLock);
  printf("entry %u %d -> %d\n", entry, *input, *output);
  pthread_mutex_unlock(&gLock);
  if (*output != expected) Fail(13, "a wrong result", *output);
  if (ReleaseEPDS(entry, gClient, &r, slot) != 0) Fail(14, "ReleaseEPDS", 0);
  if (ReleaseThreadEC() != NULL) Fail(15, "ReleaseThreadEC", 0);
  return NULL;
}

static void CallFromThreads(void) {
  pthread_t threads[kThreads];
  pthread_barrier_init(&gAllReserved, NULL, kThreads);
  for (int i = 0; i < kThreads; ++i) pthread_create(&threads[i], NULL, Caller, (void *)(intptr_t)i);
  for (int i = 0; i < kThreads; ++i) pthread_join(threads[i], NULL);
  pthread_barrier_destroy(&gAllReserved);
  /* Held at once, no two reservations share an instance, its parameter
   * entries or, in one pool, a slot. */
  for (int i = 0; i < kThreads; ++i)
    for (int j = i + 1; j < kThreads; ++j) {
      if (gInstances[i] == gInstances[j] || gParams[i] == gParams[j])
        Fail(18, "two threads share an instance", 10 * i + j);
      if (gEntries[i] == gEntries[j] && gSlots[i] == gSlots[j]) Fail(19, "two threads share a slot", 10 * i + j);
    }
}

/* A client of a VI that is not in the library: 7 with its name. */
static void MissingVI(const char *library) {
  const char *names[] = {"Missing.vi", library};
  VIList list = {2, names};
  void *missing = NULL;
  if (InitZRClient(&missing, 1, (int32_t)(intptr_t)&list) != 0 || !missing) Fail(20, "InitZRClient", 0);
  char text[64];
  const MgErr err = WaitZRDLLReady(missing, text, sizeof text);
  if (err != 7 || strcmp(text, "Missing.vi") != 0) Fail(21, "the missing VI's error", err);
  printf("missing: %d %s\n", err, text);
  UninitZRClient(missing);
}

/* A thread's client of the root level, made and waited for on that
 * thread: its status is kept for the main thread to print. */
static int gWaiting;
static void *WaitOnOwnClient(void *out) {
  void *client = NULL;
  MgErr err = InitZRClient(&client, 3, 0);
  __atomic_add_fetch(&gWaiting, 1, __ATOMIC_SEQ_CST);
  if (err == 0) err = WaitZRClientReady(client);
  *(MgErr *)out = err;
  return NULL;
}

/* The engine's start fails: the library client of this thread and the
 * clients the two threads wait for all get its error. */
static int FailedStart(const char *library) {
  const char *names[] = {"Triple.vi", library};
  VIList list = {2, names};
  void *client = NULL;
  if (InitZRClient(&client, 1, (int32_t)(intptr_t)&list) != 0 || !client) Fail(40, "InitZRClient", 0);
  pthread_t threads[2];
  MgErr results[2] = {-1, -1};
  for (int i = 0; i < 2; ++i) pthread_create(&threads[i], NULL, WaitOnOwnClient, &results[i]);
  while (__atomic_load_n(&gWaiting, __ATOMIC_SEQ_CST) < 2) sched_yield();
  char text[64];
  const MgErr own = WaitZRDLLReady(client, text, sizeof text);
  printf("waited: %d\n", own);
  for (int i = 0; i < 2; ++i) {
    pthread_join(threads[i], NULL);
    printf("waited: %d\n", results[i]);
    if (results[i] != own) Fail(41, "a client's status", results[i]);
  }
  if (own == 0) Fail(42, "the start did not fail", 0);
  printf(gFailed ? "failed\n" : "done\n");
  fflush(stdout);
  return gFailed;
}

static const char *gLibrary;
static void *Coordinator(void *unused) {
  (void)unused;
  CallFromThreads();
  if (UninitZRClient(gClient) != 0) Fail(30, "UninitZRClient", 0);
  return NULL;
}

int main(int argc, char **argv) {
  if (argc != 4) {
    printf("usage: zr_library_host main|ui|nostart ENGINE LIBRARY\n");
    return 2;
  }
  const int ui = strcmp(argv[1], "ui") == 0;
  gLibrary = argv[3];
  void *engine = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (!engine) {
    printf("dlopen: %s\n", dlerror());
    return 3;
  }
  if (!Bind(engine)) return 4;
  if (strcmp(argv[1], "nostart") == 0) _exit(FailedStart(argv[3]));
  int32_t version = -1;
  if (CompatibleWithVersion(0x07158001, &version) != 1 || version != 0)
    Fail(1, "the version before the start", version);

  void *uiClient = NULL;
  if (ui) {
    if (InitUIThreadClient(&uiClient, argv[2]) != 0) Fail(2, "InitUIThreadClient", 0);
    while (!__atomic_load_n(&uiClient, __ATOMIC_ACQUIRE)) sched_yield();
    if (WaitZRClientReady(uiClient) != 0) Fail(3, "WaitZRClientReady", 0);
  }
  const char *names[] = {"Triple.vi", "Add Ten.vi", gLibrary};
  VIList list = {3, names};
  if (InitZRClient(&gClient, 1, (int32_t)(intptr_t)&list) != 0 || !gClient) Fail(5, "InitZRClient", 0);
  char text[64] = "unset";
  const MgErr ready = WaitZRDLLReady(gClient, text, sizeof text);
  if (ready != 0 || text[0]) Fail(6, "WaitZRDLLReady", ready);
  if (CompatibleWithVersion(0x07158001, &version) != 1 || version != 0x07158001) Fail(7, "the version", version);
  MissingVI(gLibrary);

  /* main: two threads a VI, each pool's first two instances. ui: all four
   * on one VI, so its pool grows on the user-interface thread. */
  for (int i = 0; i < kThreads; ++i) gEntries[i] = ui ? 0 : i % 2;
  if (ui) {
    CallFromThreads();
    UninitZRClient(gClient);
    UninitZRClient(uiClient);
    /* The user-interface thread now runs the quit and ends its main loop;
     * nothing tells this thread when it has, so the process ends without
     * unloading the engine under it. */
    printf(gFailed ? "failed\n" : "done\n");
    fflush(stdout);
    _exit(gFailed);
  } else {
    pthread_t coordinator;
    pthread_create(&coordinator, NULL, Coordinator, NULL);
    WMainLoop(1, 1);
    pthread_join(coordinator, NULL);
  }
  printf(gFailed ? "failed\n" : "done\n");
  fflush(stdout);
  return gFailed;
}
