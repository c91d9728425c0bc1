// Devices served by driver code, and the countdown thread.
//
// A device record is an AZ handle whose first 260 bytes drivers see: the
// driver name as a Pascal string (256 bytes), the unit number and the
// driver reference number, which the driver's open routine writes.
// Requests travel in parameter blocks that the caller owns and shares with
// the driver.
#pragma once

#include <cstddef>

#include "zr/occurrences.h"
#include "zr/types.h"

struct DeviceRecord;
typedef DeviceRecord **DeviceHandle;

// Request kinds.
enum : int32 { kDevKill = 0, kDevRead = 2, kDevWrite = 3, kDevStatus = 4, kDevControl = 5 };

// The parameter block shared with drivers (little-endian).
struct DevParamBlock {
  uInt32 reserved;  // set to 0 by the engine
  int16 unit;
  uInt16 window;    // low 16 bits of the root window handle
  DevParamBlock *next;  // the engine's link of pending requests
  Occurrence occurrence;  // fired when the request finishes, 0 for none
  int32 kind;
  int32 result;  // 1 while in progress, else the final code
  // Request data defined by the driver follows.
};
static_assert(offsetof(DevParamBlock, unit) == 4 && offsetof(DevParamBlock, next) == 8);
static_assert(sizeof(void *) != 4 || (offsetof(DevParamBlock, occurrence) == 12 &&
                                      offsetof(DevParamBlock, result) == 20 && sizeof(DevParamBlock) == 24));

// The entry table a driver's entry point returns.
struct DriverEntries {
  MgErr (*open)(DeviceHandle device, uintptr_t rootWindow, int32 message, int16 unit);
  void (*prime)(DevParamBlock *pb);
  int32 (*service)(int16 unit);  // non-zero when requests were finished
  MgErr (*close)(DeviceHandle device, int16 unit);
};

ZR_EXPORT DeviceHandle DevOpenByName(ConstPStr driver, int16 unit, MgErr *err);
ZR_EXPORT [[nodiscard]] MgErr DevReadWrite(DeviceHandle device, DevParamBlock *pb, Bool32 write, Bool32 async,
                                           Occurrence occ);
ZR_EXPORT [[nodiscard]] MgErr DevCtrlStat(DeviceHandle device, DevParamBlock *pb, Bool32 status, Bool32 async,
                                          Occurrence occ);
ZR_EXPORT [[nodiscard]] MgErr DevKillRequest(DeviceHandle device, DevParamBlock *pb);
ZR_EXPORT [[nodiscard]] MgErr DevClose(DeviceHandle device);
ZR_EXPORT void ProdDriver(DeviceHandle device);
ZR_EXPORT DeviceHandle DevFindByRefNum(int16 refNum);
ZR_EXPORT [[nodiscard]] MgErr GetZRAppWindHandle(int32 *window);

// The countdown thread: wakes every interval, counts down the check
// counter of the interrupt-safe occurrence queue and the registered time
// slice counter (neither below 0), then calls the tick hook.
typedef void (*CDTickHook)(void);
ZR_EXPORT void CDSetTickHook(CDTickHook hook);
ZR_EXPORT void CDSetSliceCounter(int32 *counter);

// Start-up and shutdown.
[[nodiscard]] MgErr DevMgrInit(void);
void DevMgrExit(void);
[[nodiscard]] MgErr CDMgrInit(void);
// Tells the countdown thread to end without waiting for it, so that its
// end runs beside other work; CDMgrFinish then waits for it (and tells it
// first when this was not called). The tick hook may still run once more
// from a tick already under way.
void CDMgrAskToFinish(void);
void CDMgrFinish(void);
