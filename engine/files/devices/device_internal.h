// What the files of the device manager share.
//
// Locks: the device-list lock guards the list, every device's pending
// list, in-flight count and closing flag; each device's own lock is held
// around every call into its driver. A thread may take the list lock while
// it holds a device lock, never the other way round, and no lock is taken
// twice: the request path calls the driver's service routine through the
// form that expects the device lock held, and closing finds and marks the
// device under the list lock, then releases it before it kills pending
// requests and waits for calls in flight. Occurrences of finished requests
// are fired after the list lock is released.
#pragma once

#include "zr/devices.h"
#include "zr/extcode.h"
#include "zr/thread.h"

struct DeviceRecord {
  uInt8 name[256];
  int16 unit;
  int16 refNum;
  ExtCodeHeader *driver;
  DriverEntries routines;
  DevParamBlock *pending;
  ThEvent *event;
  ThMutex *lock;
  int32 inFlight;
  bool closing;
};
static_assert(offsetof(DeviceRecord, unit) == 256 && offsetof(DeviceRecord, refNum) == 258);

struct DevManager {
  ThMutex *listLock;
  DeviceHandle *devices;  // sorted by name (ignoring case), then unit
  int32 count;
  int32 capacity;
  bool asyncCalls;  // useAsyncDeviceCalls
};
extern DevManager gDev;

// Loads and unloads a driver's code (0 or 37). Tests replace them; NULL
// restores the engine's own.
typedef MgErr (*DevDriverLoader)(ConstPStr name, ExtCodeHeader **driver);
typedef void (*DevDriverUnloader)(ExtCodeHeader *driver);
void DevSetDriverLoader(DevDriverLoader loader, DevDriverUnloader unloader);
[[nodiscard]] MgErr DevLoadDriver(ConstPStr name, ExtCodeHeader **driver);
void DevUnloadDriver(ExtCodeHeader *driver);

// List lock held.
int32 DevIndexOf(DeviceHandle device);  // -1 when not in the list
// Takes the finished blocks off the pending list; their occurrences are
// stored in fired (at most room) and the number returned.
int32 DevTakeFinished(DeviceRecord *d, Occurrence *fired, int32 room);

// Device lock held: calls the service routine and reaps.
void DevProdLocked(DeviceHandle device);
// Unlinks a pending block (list lock held); false when not pending.
bool DevUnlinkPending(DeviceRecord *d, DevParamBlock *pb);
// A kill request for the device (no lock held).
void DevSendKill(DeviceHandle device);
