// The PostScript table's operations that write no PostScript: the port's
// depth, whether it prints in black and white only (it is never a pixel
// port), the pen position, the clip asked for, attaching the table to a
// port, and the page rectangle. They reach the port record through
// the table's current image.
#include "draw/images/image_entries.h"
#include "draw/pen_internal.h"
#include "editor/printer_port_record.h"
#include "zr/geometry.h"

int32 &PSLastPen = gPens.curPen;

namespace {
UHandle CurrentPort(void) { return IHandleWord(IValidEntry(DCurrentDrawFuncTable()->drawable), 0); }
}  // namespace

int32 PSGetDepth(void) { return PrinterPortOf(CurrentPort())->depth; }

int32 PSIsBW(void) { return PSGetDepth() == 1; }

// The clip rectangle last written to the output is left as it is.
void PSAttachPort(ImageID image) {
  DSetDrawable(image);
  DrawFuncTable *table = DCurrentDrawFuncTable();
  table->penPos = Point{0, 0};
  DSetRect(&table->clipRect, 0, 0, 0, 0);
  PSLastPen = 0;
}

int32 PSIsPixelPort(void) { return 0; }

void PSGetPenPos(int32 *packedPoint) {
  const Point at = DCurrentDrawFuncTable()->penPos;
  *packedPoint = int32(uInt32(uInt16(at.v)) | uInt32(uInt16(at.h)) << 16);
}

// The clip is kept in the table until PostScript is written with it.
void PSSetClip(const Rect *rect) { DCurrentDrawFuncTable()->clipRect = *rect; }
void PSGetClip(Rect *out) { *out = DCurrentDrawFuncTable()->clipRect; }

int32 PSGetPortRect(Rect *out) {
  *out = PrinterPortPage(CurrentPort());
  return 1;
}
