// The VIs embedded in a VI file: loaded ahead of the VI that calls them,
// closed again when it fails, and given fresh instance names once it has
// loaded.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/files.h"
#include "zr/find_vi_file.h"
#include "zr/linker_load.h"
#include "zr/vi.h"
#include "zr/vi_loader.h"

#define OH_SOURCE "linker"

namespace {
// "Instance ", 11 digits, 3 digits, " .vi": what an instance name adds to
// the name in it.
constexpr int32 kInstanceNameFixed = 27;

// The caller's name without its extension, cut so that an instance name
// made of it fits a Pascal string.
void InstanceBase(ConstPStr callerName, PStr base) {
  PStrCpy(base, callerName);
  (void)PStrStripRezExt(base, 0);
  if (base[0] > 255 - kInstanceNameFixed) base[0] = uInt8(255 - kInstanceNameFixed);
}

std::vector<uInt8> CopyOf(ConstPStr name) { return std::vector<uInt8>(name, name + name[0] + 1); }

}  // namespace

namespace objheap {

int32 LinkLoadInstances(ResRefnum caller, Path callerPath, ConstPStr callerName, const std::vector<int32> &ids,
                        LinkInstanceNames *loaded) {
  int32 result = kLoadStatusPresent;
  uInt8 base[256];
  InstanceBase(callerName, base);
  for (const int32 id : ids) {
    uInt8 name[256];
    int32 status = kLoadStatusFailed;
    if (EncodeInstanceName(base, id, name) == kErrNone) {
      VI *vi = nullptr;
      MgErr err = kErrNone;
      status = LoadEmbeddedInstance(caller, callerPath, id, name, &vi, &err);
      if (LoadStatusSucceeded(status) && vi) loaded->names.push_back(CopyOf(name));
    } else {
      OH_PRINTF("instance %d of \"%p\" has no valid name", int(id), callerName);
    }
    if (!LoadStatusSucceeded(status) && LoadStatusSucceeded(result)) result = status;
  }
  return result;
}

void LinkCloseInstances(const LinkInstanceNames &loaded) {
  for (const std::vector<uInt8> &name : loaded.names)
    if (VI *vi = LinkFindVIByName(name.data())) (void)CloseInstrument(vi, 0, 0, 0);
}

void LinkRenameMemoryOnlySubVIs(VI *vi, ConstPStr callerName) {
  uInt8 base[256];
  InstanceBase(callerName, base);
  for (int32 i = 0; i < vi->subVIs.Count(); ++i) {
    VI *sub = *vi->subVIs.At(i);
    if (!VIIsMemoryOnly(sub)) continue;
    uInt8 name[256];
    int32 id = 1;
    while (EncodeInstanceName(base, id, name) == kErrNone && LinkerNameExists(name)) ++id;
    if (name[0] == 0 || LinkRenameVI(sub, name, nullptr) != kErrNone)
      OH_WARN("no new instance name for \"%p\"", VIName(sub));
  }
}

}  // namespace objheap

#undef OH_SOURCE
