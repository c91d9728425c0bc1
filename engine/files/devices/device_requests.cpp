// Requests to devices. The block is filled and handed to the driver's
// prime routine under the device lock; a request still in progress goes on
// the device's pending list. A synchronous request then services the
// driver until its block is finished; an asynchronous one (with
// useAsyncDeviceCalls) returns and the caller waits for its occurrence.
// Finished blocks are taken off the pending list and their occurrences
// fired.
#include "files/devices/device_internal.h"

namespace {
constexpr int32 kInProgress = 1;
constexpr int32 kMostFired = 32;

// Counts a call in; false for an unknown or closing device.
bool Enter(DeviceHandle device, bool closingToo) {
  if (!gDev.listLock) return false;
  ThMutexLock lock(gDev.listLock);
  if (DevIndexOf(device) < 0 || ((*device)->closing && !closingToo)) return false;
  ++(*device)->inFlight;
  return true;
}

void Leave(DeviceHandle device) {
  {
    ThMutexLock lock(gDev.listLock);
    --(*device)->inFlight;
  }
  ThEventSignal((*device)->event);
}

void Reap(DeviceRecord *d) {
  Occurrence fired[kMostFired];
  int32 n;
  do {
    {
      ThMutexLock lock(gDev.listLock);
      n = DevTakeFinished(d, fired, kMostFired);
    }
    // An occurrence its waiter has already let go of has no one to wake.
    for (int32 i = 0; i < n; ++i) (void)Occur(fired[i]);
  } while (n == kMostFired);
}

MgErr Call(DeviceHandle device, DevParamBlock *pb, int32 kind, bool async, Occurrence occ, bool closingToo) {
  if (!pb) return kDevErrNoBlock;
  if (!Enter(device, closingToo)) {
    pb->result = kDevErrUnknown;
    return kDevErrUnknown;
  }
  DeviceRecord *d = *device;
  {
    ThMutexLock lock(d->lock);
    pb->reserved = 0;
    pb->unit = d->unit;
    pb->window = 0;
    pb->next = nullptr;
    pb->occurrence = occ;
    pb->kind = kind;
    pb->result = 0;
    d->routines.prime(pb);
    if (__atomic_load_n(&pb->result, __ATOMIC_ACQUIRE) == kInProgress) {
      ThMutexLock list(gDev.listLock);
      pb->next = d->pending;
      d->pending = pb;
    }
    if (gDev.asyncCalls && async) {
      Reap(d);
    } else {
      while (__atomic_load_n(&pb->result, __ATOMIC_ACQUIRE) == kInProgress) DevProdLocked(device);
      // The finished block leaves the pending list before the call returns,
      // even when the service routine did not report it.
      Reap(d);
    }
  }
  const MgErr result = pb->result;
  Leave(device);
  return result;
}
}  // namespace

int32 DevTakeFinished(DeviceRecord *d, Occurrence *fired, int32 room) {
  int32 n = 0;
  DevParamBlock **link = &d->pending;
  while (DevParamBlock *pb = *link) {
    if (__atomic_load_n(&pb->result, __ATOMIC_ACQUIRE) == kInProgress) {
      link = &pb->next;
      continue;
    }
    if (pb->occurrence && n == room) break;
    *link = pb->next;
    pb->next = nullptr;
    if (pb->occurrence) fired[n++] = pb->occurrence;
  }
  return n;
}

bool DevUnlinkPending(DeviceRecord *d, DevParamBlock *pb) {
  for (DevParamBlock **link = &d->pending; *link; link = &(*link)->next) {
    if (*link != pb) continue;
    *link = pb->next;
    pb->next = nullptr;
    return true;
  }
  return false;
}

void DevProdLocked(DeviceHandle device) {
  DeviceRecord *d = *device;
  if (d->routines.service(d->unit)) Reap(d);
}

void ProdDriver(DeviceHandle device) {
  if (!Enter(device, true)) return;
  {
    ThMutexLock lock((*device)->lock);
    DevProdLocked(device);
  }
  Leave(device);
}

MgErr DevReadWrite(DeviceHandle device, DevParamBlock *pb, Bool32 write, Bool32 async, Occurrence occ) {
  return Call(device, pb, write ? kDevWrite : kDevRead, async, occ, false);
}

MgErr DevCtrlStat(DeviceHandle device, DevParamBlock *pb, Bool32 status, Bool32 async, Occurrence occ) {
  return Call(device, pb, status ? kDevStatus : kDevControl, async, occ, false);
}

void DevSendKill(DeviceHandle device) {
  DevParamBlock kill{};
  Call(device, &kill, kDevKill, false, 0, true);
}

MgErr DevKillRequest(DeviceHandle device, DevParamBlock *pb) {
  if (!pb) return kDevErrNoBlock;
  DevParamBlock kill{};
  const MgErr err = Call(device, &kill, kDevKill, false, 0, false);
  if (err == kDevErrUnknown) return err;
  ThMutexLock lock(gDev.listLock);
  if (DevIndexOf(device) >= 0) DevUnlinkPending(*device, pb);
  return kErrNone;
}
