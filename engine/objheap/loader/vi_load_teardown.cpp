// Undoing a failed load by how far it got. The resource file is closed
// here only when the load still holds it and it is the loader's to close:
// the subVI step closes it earlier, and load flag 0x10000 leaves it to the
// caller, so it is never closed twice nor taken from its owner.
#include "objheap/heap/objheap_internal.h"
#include "zr/memory.h"
#include "zr/panel_windows.h"
#include "zr/vi.h"

namespace viload {

void TearDown(Load &load) {
  for (UHandle *h : {&load.dsLinks, &load.viLinks}) {
    if (*h) AZDisposeHandle(*h);
    *h = nullptr;
  }
  CloseLoadFile(load);
  (void)FDestroyPath(&load.path);  // the record never took it
  VI *vi = load.vi;
  load.vi = nullptr;
  if (!vi) return;
  vi->openResFile = 0;  // closed above, or the caller's
  if (load.stage > kStageStart && vi->panelWindow) CloseVIFrontPanel(vi);
  // Before the subVIs are loaded the link info the record may hold stays
  // (the final dispose flag is clear); the panel heap, the data space with
  // its public, the type record and the record's handles go in every case.
  DisposeInstrument(vi, load.stage == kStageSubVIs);
}

}  // namespace viload
