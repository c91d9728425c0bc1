// The PostScript table's operations that write no PostScript: the port's
// depth, whether it prints in black and white only, attaching the table
// to a port, and the page rectangle. They reach the port record through
// the table's current image.
#include "draw/image_entries.h"
#include "zr/geometry.h"

int32 PSLastPen = 0;

namespace {
PSPortRecord *CurrentPort(void) { return IPrinterPortRecord(DCurrentDrawFuncTable()->image); }
}  // namespace

int32 PSGetDepth(void) { return CurrentPort()->depth; }

int32 PSIsBW(void) { return PSGetDepth() == 1; }

// The clip rectangle last written to the output is left as it is.
void PSAttachPort(ImageID image) {
  DSetPortImage(image);
  DrawFuncTable *table = DCurrentDrawFuncTable();
  table->penPos = Point{0, 0};
  DSetRect(&table->clipRect, 0, 0, 0, 0);
  PSLastPen = 0;
}

int32 PSGetPortRect(Rect *out) {
  const auto *printRecord = reinterpret_cast<const PrintRecord *>(*CurrentPort()->printRecord);
  *out = printRecord->page;
  return 1;
}
