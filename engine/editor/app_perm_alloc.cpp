// Permanent allocations of the editor services (menu tables, cursor table,
// custom picture, class support) and the printer set-up buffers. None of
// these tables is built yet, so there is nothing to allocate or free.
#include "zr/editor.h"

void AppAZPermAlloc(int32 start) { (void)start; }
void PrintBuffersFinish(void) {}
