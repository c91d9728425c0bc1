// Unload of the root record of a panel heap: the two blocks it keeps in
// memory (the 256-byte block and the cached region) go with it.
#include "panel/objects/panel_load_internal.h"
#include "zr/memory.h"
#include "zr/panel_windows.h"

using namespace panelload;

MgErr HeapRootUnload(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, kHdrExtSize)) return kErrNone;
  for (const int32 field : {int32(kHdrExtBlock256), int32(kHdrExtRegion)}) {
    UHandle *block = PanelRecord<UHandle>(heap, object + field);
    if (*block) (void)AZDisposeHandle(*block);
    *block = nullptr;
  }
  return kErrNone;
}
