// The device list: opening devices by driver name and unit, finding them,
// closing them. Devices of one driver share its loaded code, counted by
// the code header's use count.
#include <cstring>
#include <new>

#include "files/devices/device_internal.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/strings.h"

// Keeps one sorted array of open devices, which the lookups search under the list lock. Opening
// returns the device already there for a name and unit, or builds a record, borrows or loads the
// driver's code, calls its open routine and inserts the handle. Closing marks the device, drains
// its requests, calls the driver's close routine and removes the handle. DevMgrInit must run
// first, and DevMgrExit closes the devices one by one before it frees the array.
DevManager gDev;

namespace {
// Units are subtracted as int32, so even 32767 against -32768 gives 65535 without overflow.
int32 Compare(const DeviceRecord *a, ConstPStr name, int16 unit) {
  const int32 byName = PStrCaseCmp(a->name, name);
  return byName ? byName : int32(a->unit) - int32(unit);
}

// The index of the first device not below (name, unit).
int32 LowerBound(ConstPStr name, int16 unit) {
  // The answer stays within lo..hi. With units 0, 2 and 5 of one driver, a search for 2 goes from
  // 0..3 to 0..1 to 1..1 and returns 1. A key above all entries returns count, so callers check
  // the index before they read.
  int32 lo = 0, hi = gDev.count;
  while (lo < hi) {
    const int32 mid = (lo + hi) / 2;
    if (Compare(*gDev.devices[mid], name, unit) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// A device of the same driver, whose code can be shared.
ExtCodeHeader *SharedDriver(ConstPStr name) {
  // -32768 is the lowest int16, so the search lands on the driver's first device whatever its
  // unit.
  const int32 at = LowerBound(name, -32768);
  DPrintf("BinSearch of handle 0x%lx returns %ld", 0ul, long(at));
  if (at < gDev.count && PStrCaseCmp((*gDev.devices[at])->name, name) == 0) return (*gDev.devices[at])->driver;
  return nullptr;
}

bool Insert(DeviceHandle device) {
  if (gDev.count == gDev.capacity) {
    const int32 capacity = gDev.capacity ? gDev.capacity * 2 : 8;
    auto *grown = new (std::nothrow) DeviceHandle[size_t(capacity)];
    // The old array is still in place here, so a failed allocation leaves the list unchanged.
    if (!grown) return false;
    if (gDev.count) memcpy(grown, gDev.devices, sizeof(DeviceHandle) * size_t(gDev.count));
    delete[] gDev.devices;
    gDev.devices = grown;
    gDev.capacity = capacity;
  }
  const int32 at = LowerBound((*device)->name, (*device)->unit);
  memmove(gDev.devices + at + 1, gDev.devices + at, sizeof(DeviceHandle) * size_t(gDev.count - at));
  gDev.devices[at] = device;
  ++gDev.count;
  return true;
}

void Dispose(DeviceHandle device) {
  DeviceRecord *d = *device;
  // A failed open can arrive here before the event or lock exists.
  if (d->event) ThEventDestroy(d->event);
  if (d->lock) ThMutexDestroy(d->lock);
  AZDisposeHandle(reinterpret_cast<UHandle>(device));
}

void Release(ExtCodeHeader *driver) {
  if (driver && --driver->driverUses <= 0) DevUnloadDriver(driver);
}
}  // namespace

int32 DevIndexOf(DeviceHandle device) {
  // Only handle values are compared, so a handle no longer in the list is not dereferenced.
  for (int32 i = 0; i < gDev.count; ++i)
    if (gDev.devices[i] == device) return i;
  return -1;
}

MgErr DevMgrInit(void) {
  if (gDev.listLock) return kErrNone;
  return ThMutexCreate(&gDev.listLock, nullptr);
}

void DevMgrExit(void) {
  if (!gDev.listLock) return;
  for (;;) {
    DeviceHandle device;
    {
      ThMutexLock lock(gDev.listLock);
      if (!gDev.count) break;
      // The lock ends with this block because DevClose takes it again. Each close removes its
      // device, which brings the next one to index 0.
      device = gDev.devices[0];
    }
    // A device another thread is closing is left to it.
    if (DevClose(device) == kDevErrUnknown) break;
  }
  delete[] gDev.devices;
  ThMutexDestroy(gDev.listLock);
  gDev = DevManager{};
}

DeviceHandle DevOpenByName(ConstPStr driver, int16 unit, MgErr *err) {
  MgErr ignored;
  if (!err) err = &ignored;
  *err = kErrNone;
  if (!gDev.listLock || !driver) {
    *err = kDevErrDriver;
    return nullptr;
  }
  // Held until return, so two threads opening the same name and unit cannot both insert a device.
  ThMutexLock lock(gDev.listLock);
  const int32 at = LowerBound(driver, unit);
  if (at < gDev.count && Compare(*gDev.devices[at], driver, unit) == 0) return gDev.devices[at];
  auto device = reinterpret_cast<DeviceHandle>(AZNewHClr(sizeof(DeviceRecord)));
  if (!device) {
    *err = kErrMemFull;
    return nullptr;
  }
  DeviceRecord *d = *device;
  PStrCpy(d->name, driver);
  d->unit = unit;
  ExtCodeHeader *code = SharedDriver(driver);
  MgErr e = code ? kErrNone : DevLoadDriver(driver, &code);
  if (!e) {
    d->driver = code;
    d->routines = *static_cast<const DriverEntries *>(code->driverEntries);
    if (ThEventCreate(&d->event, nullptr, 0) || ThMutexCreate(&d->lock, nullptr)) e = kErrMemFull;
  }
  if (!e) {
    // Set before the open routine runs, so a number the driver stores there is kept.
    d->refNum = -1;
    e = d->routines.open(device, 0, 1025, unit) ? MgErr(kDevErrDriver) : kErrNone;
  }
  if (!e) {
    ++code->driverUses;
    if (!Insert(device)) {
      d->routines.close(device, unit);
      --code->driverUses;
      e = kErrMemFull;
    }
  }
  if (e) {
    // Code that another device still uses has a count above zero and stays loaded.
    if (code && code->driverUses <= 0) DevUnloadDriver(code);
    Dispose(device);
    *err = e == kErrMemFull ? kErrMemFull : MgErr(kDevErrDriver);
    return nullptr;
  }
  return device;
}

DeviceHandle DevFindByRefNum(int16 refNum) {
  if (!gDev.listLock) return nullptr;
  ThMutexLock lock(gDev.listLock);
  for (int32 i = 0; i < gDev.count; ++i)
    if ((*gDev.devices[i])->refNum == refNum) return gDev.devices[i];
  return nullptr;
}

MgErr DevClose(DeviceHandle device) {
  if (!gDev.listLock) return kDevErrUnknown;
  {
    ThMutexLock lock(gDev.listLock);
    if (DevIndexOf(device) < 0 || (*device)->closing) return kDevErrUnknown;
    (*device)->closing = true;
  }
  DeviceRecord *d = *device;
  // Kill the pending requests, first to last.
  for (;;) {
    DevParamBlock *pb;
    {
      ThMutexLock lock(gDev.listLock);
      pb = d->pending;
      if (pb) DevUnlinkPending(d, pb);
    }
    if (!pb) break;
    // The kill request is let through although the device is closing, and it counts as a call in
    // flight until it returns.
    DevSendKill(device);
  }
  // Wait until no call is inside the driver; on the main thread a pending
  // message must not end each wait at once.
  for (;;) {
    {
      ThMutexLock lock(gDev.listLock);
      if (d->inFlight == 0) break;
    }
    ThEventWaitTimedAlone(d->event, 10);
  }
  MgErr err;
  {
    ThMutexLock lock(d->lock);
    err = d->routines.close(device, d->unit) ? MgErr(kDevErrDriver) : kErrNone;
  }
  {
    ThMutexLock lock(gDev.listLock);
    const int32 at = DevIndexOf(device);
    // With five devices and at 1, count drops to 4 and three handles move down.
    memmove(gDev.devices + at, gDev.devices + at + 1, sizeof(DeviceHandle) * size_t(--gDev.count - at));
    // Comes after the driver's close routine, since the last release unloads its code; the list
    // lock guards the use count.
    Release(d->driver);
  }
  Dispose(device);
  return err;
}

MgErr GetZRAppWindHandle(int32 *window) {
  if (!window) return kErrArg;
  *window = int32(GetZRAppWindHandle());
  return kErrNone;
}
