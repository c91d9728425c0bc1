// A library built from VIs: its client (kind 1) opens the VIs of its list
// on the main thread and keeps an entry-point pool for each; each exported
// function then reserves an instance of its VI, fills its parameters, runs
// it on the calling thread and releases it.
#include <algorithm>
#include <cstring>

#include "zr/client.h"
#include "zr/debug.h"
#include "zr/exec.h"
#include "zr/exec_abi.h"
#include "zr/files.h"
#include "zr/fpdco.h"
#include "zr/linker_load.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/vi_entry_points.h"
#include "zr/vi_ref_param_table.h"
#include "zr/vi_refs.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr uInt32 kOpenForCalling = 0x0A00;

ZRDLLClient *AsDLLClient(ZRClient *client) {
  return client && client->kind == 1 ? static_cast<ZRDLLClient *>(client) : nullptr;
}

// Only the first error is kept; the detail text comes from the first
// error that names something.
void RecordError(ZRDLLClient *client, MgErr err, const char *name) {
  if (!client->status) client->status = err;
  if (client->detail || !name) return;
  const size_t n = std::strlen(name);
  if (UPtr copy = DSNewPtr(n + 1)) {
    std::memcpy(copy, name, n + 1);
    client->detail = reinterpret_cast<char *>(copy);
  }
}

void OpenEntry(ZRDLLClient *client, int32 index, Path base, const char *name) {
  if (!name) {
    RecordError(client, kErrArg, nullptr);
    return;
  }
  const size_t length = std::strlen(name);
  PathHolder path(FEmptyPath(nullptr));
  if (!path.get()) {
    RecordError(client, kErrMemFull, name);
    return;
  }
  // A name no path can hold is skipped: its entry has no pool.
  uInt8 pname[256];
  if (length > 255 || FPathCpy(path.get(), base) != kErrNone) return;
  pname[0] = uInt8(length);
  std::memcpy(pname + 1, name, length);
  if (FAppendName(path.get(), pname) != kErrNone) return;
  // Opened through this application's reference.
  uInt32 viRef = 0;
  MgErr err = AppOpenVIRefByPath(ThisAppRefId(), path.get(), kOpenForCalling, 0, 0, &viRef, nullptr, 0);
  // The open answers "not loaded" for every VI it could not load; a VI
  // whose file is not there is "not found".
  if (err == kErrViNotLoaded && FExists(path.get()) == 0) err = kErrNotFound;
  if (err) {
    RecordError(client, err, name);
    if (err == kErrNotFound) {
      VI *vi = nullptr;
      Bool32 found = 0;
      (void)LinkLoadVIByName(pname, path.get(), &vi, 0, &found, nullptr);
    }
    return;
  }
  EPPool *pool = nullptr;
  if (const MgErr made = NewEPPool(&pool, viRef)) RecordError(client, made, name);
  client->pools[index] = pool;
  (void)CloseVIRef(viRef);
}

void LoadEntries(ZRDLLClient *client) {
  const auto *list = reinterpret_cast<const ZRVIList *>(uintptr_t(client->value));
  if (!list || list->n <= 0 || !list->names || !list->names[list->n - 1]) {
    client->status = kErrNotAClient;
    return;
  }
  client->entryCount = list->n - 1;
  const char *folder = list->names[list->n - 1];
  PathHolder base;
  if (const MgErr err = FTextToPath(reinterpret_cast<const uInt8 *>(folder), int32(std::strlen(folder)), base.out())) {
    RecordError(client, err, nullptr);
    return;
  }
  client->pools = reinterpret_cast<EPPool **>(DSNewPClr(sizeof(EPPool *) * size_t(client->entryCount) + 1));
  if (!client->pools) {
    client->status = kErrNotAClient;
    return;
  }
  for (int32 i = 0; i < client->entryCount && !client->status; ++i) OpenEntry(client, i, base.get(), list->names[i]);
}

bool ValidEntry(ZRDLLClient *client, uInt32 entry) { return client && entry < uInt32(client->entryCount); }

void ClearReservation(EPDSReservation *out, int32 *slot) {
  if (out) *out = {0, 0, nullptr};
  if (slot) *slot = -1;
}
}  // namespace

void ZRDLLClientStart(ZRClient *base) {
  auto *client = static_cast<ZRDLLClient *>(base);
  if (client->ready) return;
  LoadEntries(client);
  client->ready = 1;
  ThEventSignal(client->event);
}

void ZRDLLClientDestruct(ZRDLLClient *client) {
  if (client->pools) {
    for (int32 i = 0; i < client->entryCount; ++i)
      if (client->pools[i]) (void)EPPoolClose(&client->pools[i]);
    DSDisposePtr(reinterpret_cast<UPtr>(client->pools));
    client->pools = nullptr;
  }
  if (client->detail) DSDisposePtr(reinterpret_cast<UPtr>(client->detail));
  client->detail = nullptr;
  ZRClientDestruct(client);
}

MgErr WaitZRDLLReady(ZRClient *base, char *text, int32 size) {
  ZRDLLClient *client = AsDLLClient(base);
  MgErr status = kErrNotAClient;
  const char *detail = "Invalid client";
  if (client) {
    status = client->ready ? client->status : ZRClientWaitReady(client);
    detail = status ? client->detail : nullptr;
  }
  if (text && size > 0) {
    const size_t n = detail ? std::min(std::strlen(detail), size_t(size) - 1) : 0;
    if (n) std::memcpy(text, detail, n);
    text[n] = 0;
  }
  return status;
}

namespace {
// A reservation made before the main thread opened the library's entries
// waits for them; out of line, since once ready no reservation waits.
[[gnu::noinline]] MgErr WaitEntriesOpened(ZRDLLClient *client) { return ZRClientWaitReady(client); }
}  // namespace

// Reservations and releases are made once per call of an exported
// function: the pool's fast path is built into them (flatten), leaving
// only its waits, growths and the last release of a closing pool out of
// line.
[[gnu::flatten]] MgErr ReserveEPDS(uInt32 entry, ZRClient *base, EPDSReservation *out, int32 *slot) {
  ClearReservation(out, slot);
  ZRDLLClient *client = AsDLLClient(base);
  if (!out || !slot || !client) return kErrNotAClient;
  if (!client->ready && WaitEntriesOpened(client) != kErrNone) return kErrNotAClient;
  if (client->status || !ValidEntry(client, entry) || !client->pools || !client->pools[entry]) return kErrNotAClient;
  void *instance = nullptr;
  int32 index = -1;
  if (const MgErr err = EPPoolReserve(client->pools[entry], &instance, &index)) {
    ClearReservation(out, slot);
    return err;
  }
  if (!instance) {
    DWarn("NULL dsp but no error from ReserveVIEPDS()");
    ClearReservation(out, slot);
    return kErrNone;
  }
  const auto *record = static_cast<const ProxyCallerRec *>(instance);
  const UPtr ds = *record->dataSpace;
  out->typeTable = uInt32(uintptr_t(DSField<UHandle>(ds, ZR_DS_TYPE_MAP)));
  out->params = uInt32(uintptr_t(ProxyCallerParamTable(instance) + ZR_PTAB_ENTRIES / 4));
  out->instance = instance;
  *slot = index;
  return kErrNone;
}

MgErr CallVIFromDll(uInt32 entry, ZRClient *base, EPDSReservation *reservation) {
  ZRDLLClient *client = AsDLLClient(base);
  if (!reservation || !reservation->instance || !ValidEntry(client, entry)) return kErrNotAClient;
  const auto *record = static_cast<const ProxyCallerRec *>(reservation->instance);
  return RunVISynchronously(*record->dataSpace, GetOrMakeECtx(), client->ops->yieldFlag(client));
}

[[gnu::flatten]] MgErr ReleaseEPDS(uInt32 entry, ZRClient *base, EPDSReservation *reservation, int32 slot) {
  ZRDLLClient *client = AsDLLClient(base);
  if (!reservation || slot == -1 || !ValidEntry(client, entry)) return kErrNotAClient;
  if (!client->pools || !client->pools[entry]) return kErrNotAClient;
  (void)EPPoolRelease(client->pools[entry], reservation->instance, slot);
  return kErrNone;
}

void *ReleaseThreadEC(void) {
  if (ThThreadGetCurrent()) MaybeReleaseExtraEC(1);
  return nullptr;
}

MgErr CopyDefForZRDLL(EPDSReservation *reservation, int32 connector) {
  // A control not wired to the pane carries connector -1: no connector
  // below 0 names a parameter entry.
  if (!reservation || !reservation->instance || !reservation->params || connector < 0) return kErrArg;
  const auto *record = static_cast<const ProxyCallerRec *>(reservation->instance);
  const UPtr proxy = *record->dataSpace;
  const UPtr proxied = DSField<UPtr>(proxy, ZR_DS_PROXIED);
  const UPtr ds = proxied ? proxied : proxy;
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    const FPDCO *c = DSController(ds, i);
    if (c->connector != connector) continue;
    const auto *entries = reinterpret_cast<const uInt32 *>(uintptr_t(reservation->params));
    void *to = reinterpret_cast<void *>(uintptr_t(entries[2 * connector]));
    if (!to) return kErrArg;
    (void)RunCopyProc(ds, c, FPDCOData(ds, c, kCopyDefault), to);
    return kErrNone;
  }
  return kErrArg;
}
