// Items that live only through their clients (external libraries and
// functions, script tables, subroutines) go with their public once the
// last client is gone; the unbound-function flag records a function whose
// address could not be bound.
#include "objheap/heap/objheap_internal.h"
#include "zr/extcode.h"
#include "zr/memory.h"

namespace {
bool gUnboundFunction = false;

// A library record: a handle whose first word is the loaded module.
void ReleaseLibrary(UHandle record) {
  if (!record) return;
  if (*record && DSGetHandleSize(record) >= int32(sizeof(ExtLibModule)))
    UnloadExternalLib(*reinterpret_cast<ExtLibModule *>(*record));
  DSDisposeHandle(record);
}
}  // namespace

Bool32 LinkUnboundFunction(void) { return gUnboundFunction ? 1 : 0; }
void LinkClearUnboundFunction(void) { gUnboundFunction = false; }

namespace objheap {

void LinkSetUnboundFunction(void) { gUnboundFunction = true; }

bool LinkLibraryPasses(LinkObj *library) {
  library->flags |= kLinkLibraryChecked;
  return true;
}

void LinkDisposeUnusedTarget(LinkObj *pub) {
  void *value = pub->value;
  switch (pub->linkClass) {
    case kLinkFunction:
      // Its reference to its library goes with it, and the library with
      // its last function.
      LinkDisposePublic(pub);
      DSDisposeHandle(static_cast<UHandle>(value));
      return;
    case kLinkLibrary:
      LinkDisposePublic(pub);
      ReleaseLibrary(static_cast<UHandle>(value));
      return;
    case kLinkSubroutine:
      LinkReleaseSubroutine(pub);
      return;
    case kLinkScriptTable:
      LinkDisposePublic(pub);
      LinkReleaseScriptTable(value);
      return;
    default:
      return;  // VIs, data spaces and panel heaps go with their VI
  }
}

}  // namespace objheap
