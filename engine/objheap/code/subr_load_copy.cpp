// A loaded subroutine's code kept in the temporary resource file: its
// 'PLAT' and 'ZRSB' under the next free id and the subroutine's name, so
// that the code can be read back once the file it came from is closed.
// The record keeps the id; disposing the record removes the copy.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/memory.h"

#define OH_SOURCE "linker"

namespace {

UHandle HandleOf(const void *bytes, int32 size) {
  UHandle h = AZNewHandle(size_t(size));
  if (h) std::memcpy(*h, bytes, size_t(size));
  return h;
}
}  // namespace

namespace objheap {

MgErr SubrKeepCopy(SubrRecord *record, const uInt8 *code, int32 size, ConstPStr name) {
  ResRefnum file = 0;
  if (const MgErr err = CreateTempResFile(&file)) return err;
  const int32 id = TempResFileNextId();
  UHandle platform = HandleOf(kResThisPlatform, sizeof kResThisPlatform);
  UHandle copy = platform ? HandleOf(code, size) : nullptr;
  if (!copy) {
    if (platform) AZDisposeHandle(platform);
    return kErrMemFull;
  }
  // The resource file owns each handle it is given, whatever it answers.
  MgErr err = RAdd(platform, file, kResPlatformType, id, name);
  if (err != kErrNone) {
    AZDisposeHandle(copy);
    return err;
  }
  err = RAdd(copy, file, kLinkSubroutine, id, name);
  if (err == kErrNone) err = RUpdateFile(file);
  record->tempResFile = file;
  record->tempResId = id;  // what was added goes with the record
  if (err != kErrNone) OH_WARN("subroutine copy %d not written (err=%d)", int(id), int(err));
  return err;
}

}  // namespace objheap

#undef OH_SOURCE
