// libFuzzer target: opens the input as a resource-file image in memory and
// reads everything it offers by every lookup.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/leak_guard.h"
#include "fuzz/support/resource_image_input.h"
#include "zr/memory.h"
#include "zr/resources.h"

namespace {

// Walks the types, then each type's resources; the id and name RGetInfo gives for a resource drive
// the other lookups.
void ReadAll(ResRefnum r) {
  int32 types = 0;
  if (RCountTypes(r, &types) != 0) return;
  // Indices count from 1: with two types, k takes 1 and 2, and a count of zero skips the loop.
  for (int32 k = 1; k <= types; ++k) {
    uInt32 type = 0;
    int32 count = 0;
    if (RGetIndType(r, &type, k) != 0 || RCount(r, type, &count) != 0) continue;
    for (int32 i = 1; i <= count; ++i) {
      UHandle h = nullptr;
      if (RGetInd(r, type, i, &h) != 0) continue;
      int32 id = 0;
      uInt8 name[256];
      if (RGetInfo(h, &id, nullptr, name) != 0) continue;
      // An empty name has a zero first byte and is not looked up.
      if (name[0]) (void)RGetNamed(r, type, name, &h);
      uInt8 text[256];
      (void)RGetIndString(r, text, id, 1);
      (void)RGetPStr(r, id, text);
      UHandle item = nullptr;
      // The caller owns this handle and disposes it, while h goes back through RRelease.
      if (RGetIndLStr(r, &item, id, 1, type) == 0) AZDisposeHandle(item);
      Path path = nullptr;
      if (RGetPath(r, type, id, &path) == 0) FDestroyPath(&path);
      if (RGetIndPath(r, &path, id, 1) == 0) FDestroyPath(&path);
      (void)RRelease(h);
    }
  }
}

// The guard runs this several times per input, so each run must close the file it opened.
void FuzzOne(const uint8_t *data, size_t size) {
  ResRefnum r = 0;
  if (!OpenResourceImage(data, size, &r)) return;
  ReadAll(r);
  (void)RCloseFile(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(data, size); });
  return 0;
}
