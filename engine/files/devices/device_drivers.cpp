// Loading and unloading driver code. A driver is a code resource of kind
// 'DRVR' in a resource file of type 'ZRSB' beside the engine; its entry
// point returns the table of its four routines.
#include "files/devices/device_internal.h"
#include "zr/debug.h"
#include "zr/extcode.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/resources.h"

namespace {
constexpr uInt32 kDriverKind = 0x52565244;  // "DRVR" in memory order

constexpr uInt32 kDriverFileType = FourCharTag("ZRSB");
constexpr int32 kReadOnly = 1;

// The driver is the 'ZRSB' resource named like the driver in the file of
// that name in the engine's folder (a resource file of type 'ZRSB'). The
// resource is detached and prepared as external code; the file is closed
// in every case.
MgErr LoadDRVR(ConstPStr name, ExtCodeHeader **driver) {
  *driver = nullptr;
  Path file = nullptr;
  MgErr err = FEngineDirPath(&file);
  if (err == kErrNone) err = FAppendName(file, name);
  ResRefnum refnum = 0;
  uInt32 type = 0;
  if (err == kErrNone) err = ROpenFile(file, kReadOnly, &refnum, &type, nullptr);
  FDestroyPath(&file);
  if (err != kErrNone) {
    DWarn("ROpenFile failed in LoadDRVR");
    return kDevErrDriver;
  }
  UHandle code = nullptr;
  if (type != kDriverFileType) {
    DWarn("file type mismatch in LoadDRVR");
    err = kDevErrDriver;
  } else if (RGetNamed(refnum, kDriverFileType, name, &code) != kErrNone || RDetach(code) != kErrNone) {
    DWarn("resource not found in LoadDRVR");
    code = nullptr;
    err = kDevErrDriver;
  } else if (AZToDSHandle(&code) != kErrNone) {
    // Code is prepared from a data-space handle; the resource is an AZ one.
    AZDisposeHandle(code);
    code = nullptr;
    err = kErrMemFull;
  } else if (PrepExternalCode(code, driver, name, ExtCodeRoutineTable()) != kErrNone) {
    DWarn("PrepExternalCode error in LoadDRVR");
    *driver = nullptr;
    err = kDevErrDriver;
  }
  // The prepared code keeps its own copy of the bytes.
  DSDisposeHandle(code);
  (void)RCloseFile(refnum);  // opened read-only
  return err;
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
  *driver = nullptr;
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
