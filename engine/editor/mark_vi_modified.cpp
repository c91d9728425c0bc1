// The document-modified hook. A run-time engine keeps no document: the
// mask is recorded on the VI (the loader reads it) and written to the
// debug log.
#include "zr/debug.h"
#include "zr/editor.h"
#include "zr/vi.h"

MgErr MarkVIModified(VI *vi, ObjHeap heap, uInt32 mask) {
  if (vi) vi->modFlags |= mask;
  DPrintf("Doc Mod in RT!!!!! vi %lx  h %lx  modMask %lx", static_cast<unsigned long>(uintptr_t(vi)),
          static_cast<unsigned long>(uintptr_t(heap)), static_cast<unsigned long>(mask));
  return kErrNone;
}
