// Loading and unloading driver code. A driver is a code resource of kind
// 'DRVR' in a resource file of type 'ZRSB' beside the engine; its entry
// point returns the table of its four routines.
#include "files/device_internal.h"
#include "zr/debug.h"

namespace {
constexpr uInt32 kDriverKind = 0x52565244;  // "DRVR" in memory order

// Reading the driver's resource file needs the resource manager, which
// offers no way to open a file yet.
MgErr LoadDRVR(ConstPStr, ExtCodeHeader **driver) {
  *driver = nullptr;
  DWarn("ROpenFile failed in LoadDRVR");
  return kDevErrDriver;
}

DevDriverLoader gLoader = LoadDRVR;
DevDriverUnloader gUnloader = UnloadExternalCode;

void *EntryOf(const ExtCodeHeader *code) { return code->module ? code->entry : code->entryAddress; }
}  // namespace

void DevSetDriverLoader(DevDriverLoader loader, DevDriverUnloader unloader) {
  gLoader = loader ? loader : LoadDRVR;
  gUnloader = unloader ? unloader : UnloadExternalCode;
}

MgErr DevLoadDriver(ConstPStr name, ExtCodeHeader **driver) {
  ExtCodeHeader *code = nullptr;
  if (gLoader(name, &code) || !code) return kDevErrDriver;
  if (code->kind != kDriverKind) {
    DWarn("magic ID mismatch in LoadDRVR");
    gUnloader(code);
    return kDevErrDriver;
  }
  typedef DriverEntries *(*EntryPoint)(void);
  code->driverUses = 0;
  code->driverEntries = reinterpret_cast<EntryPoint>(EntryOf(code))();
  if (!code->driverEntries) {
    gUnloader(code);
    return kDevErrDriver;
  }
  *driver = code;
  return kErrNone;
}

void DevUnloadDriver(ExtCodeHeader *driver) { gUnloader(driver); }
