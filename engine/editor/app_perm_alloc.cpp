// Permanent allocations of the editor services (menu tables, cursor table,
// custom picture table, class support) and the printer set-up buffers. Of
// these only the custom picture table is built yet.
#include "panel/objects/ctrl_image.h"
#include "zr/editor.h"

void AppAZPermAlloc(int32 start) { CustomPictsPermAlloc(start); }
void PrintBuffersFinish(void) {}
