// The engine's current heap: the panel heap the user interface works on.
// Whoever disposes a heap clears it first when it is that heap, so that
// nothing reaches a disposed heap through it.
#include "zr/panel_core.h"

namespace {
ObjHeap gCurrentHeap;
}  // namespace

ObjHeap CurrentHeap(void) { return gCurrentHeap; }
void SetCurrentHeap(ObjHeap heap) { gCurrentHeap = heap; }
