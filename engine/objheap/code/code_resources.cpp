// The one place the run-time engine writes VI resources: a code segment
// kept in the temporary resource file so that it can be purged from memory
// and read back later, and the removal of such a resource.
#include <cstring>

#include "zr/debug.h"
#include "zr/link_info.h"
#include "zr/memory.h"
#include "zr/resources.h"
#include "zr/vi.h"

namespace {
constexpr uInt32 kCodeType = FourCharTag("ZRSB");
constexpr char kPlatformName[4] = {'i', '3', '8', '6'};

// Adds h (or a copy of it) as (type, id, name). The resource file owns
// what it was given whatever it answers.
MgErr AddOne(UHandle h, ResRefnum file, uInt32 type, int32 id, ConstPStr name, Bool32 copy) {
  if (copy)
    if (MgErr err = AZHandToHand(&h)) return err;
  return RAdd(h, file, type, id, name);
}
}  // namespace

MgErr SaveCodeResources(UHandle code, UHandle linkInfo, int32 id, ConstPStr name, ResRefnum file, Bool32 copy) {
  if (!code) DWarn("NULL subr");
  // The resource file takes every handle it is given once it is open, so
  // the checks that come before it keep the promise about ownership.
  int32 attributes = 0;
  MgErr err = !code || !linkInfo ? kErrArg : RGetFileAttrs(file, &attributes);
  if (err == kErrNone) {
    err = kErrMemFull;
    if (UHandle platform = AZNewHandle(sizeof kPlatformName)) {
      std::memcpy(*platform, kPlatformName, sizeof kPlatformName);
      err = RAdd(platform, file, kResPlatformType, id, name);
    }
  }
  if (err == kErrNone) err = AddOne(code, file, kCodeType, id, name, copy);
  else if (!copy && code) AZDisposeHandle(code);
  if (err == kErrNone) return AddOne(linkInfo, file, kLinkInfoSubroutineType, id, name, copy);
  if (!copy && linkInfo) AZDisposeHandle(linkInfo);
  return err;
}

MgErr RemoveResource(ResRefnum file, uInt32 type, int32 id) {
  UHandle h = nullptr;
  MgErr err = RGet(file, type, id, &h);
  if (err == kErrNoSuchRes) return kErrNone;
  if (err != kErrNone) return err;
  err = RRemove(h, file);
  // Once removed the handle is ours to free; a refused removal leaves it
  // with the file.
  if (err == kErrNone) AZDisposeHandle(h);
  return err;
}
