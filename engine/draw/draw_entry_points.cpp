// The drawing entry points. Each does nothing itself but call its slot of
// the current drawing table, so that one call draws on the screen, into
// PostScript or nowhere, as the port asks. Before any port chose a table
// a call warns and does nothing.
#include <utility>

#include "draw/draw_slots.h"
#include "zr/debug.h"
#include "zr/draw_port.h"

namespace {
// The result type is worked out from the slot's function type inside decltype, which evaluates
// nothing and so needs no table. The arguments are taken by value and converted to the slot's
// parameter types at the call. Pointers are handed on as given, without a null check.
template <int32 kSlot, typename... A>
auto Forward(A... arguments) {
  using Result = decltype(SlotOf<kSlot>(std::declval<const DrawFuncTable &>())(arguments...));
  const DrawFuncTable *table = DCurrentDrawFuncTable();
  // This catches only a null table. The refusing table is a real one, so its calls pass on to the
  // slot and any warning comes from there.
  if (!table) {
    DWarn("drawing without a port");
    // Gives 0 for the integer results and is also valid where the result is void.
    return Result();
  }
  return SlotOf<kSlot>(*table)(arguments...);
}
}  // namespace

// A depth of 0 can mean either no table or the refusing table, since both answer 0.
int32 DGetDepth(void) { return Forward<kDrawDepth>(); }
int32 DIsBW(void) { return Forward<kDrawIsBW>(); }
// The two cases differ here: 0 without a table, but 1 from the refusing table.
int32 DIsPixelPort(void) { return Forward<kDrawIsPixelPort>(); }
void DSelectNormPen(uInt32 colour, uInt32 bwColour) { Forward<kDrawSelectNormPen>(colour, bwColour); }
void DSelectPen(int32 pen, uInt32 fore, uInt32 back) { Forward<kDrawSelectPen>(pen, fore, back); }
// The point is not written when there is no table or when the refusing table is current, so a
// caller that reads it afterwards should set it first.
void DGetPenPos(int32 *packedPoint) { Forward<kDrawGetPenPos>(packedPoint); }
void DSetPixel(int32 h, int32 v) { Forward<kDrawSetPixel>(h, v); }
void DMove(int32 dh, int32 dv) { Forward<kDrawMove>(dh, dv); }
void DMoveTo(int32 h, int32 v) { Forward<kDrawMoveTo>(h, v); }
void DLine(int32 dh, int32 dv) { Forward<kDrawLine>(dh, dv); }
void DLineTo(int32 h, int32 v) { Forward<kDrawLineTo>(h, v); }
void DMHLine(int32 dh, int32 dv, int32 verticalFirst) { Forward<kDrawMHLine>(dh, dv, verticalFirst); }
void DMHLineTo(int32 h, int32 v, int32 verticalFirst) { Forward<kDrawMHLineTo>(h, v, verticalFirst); }
void DPolyLine(const Point *points, int32 n) { Forward<kDrawPolyLine>(points, n); }
void DPaintPoly(const Point *points, int32 n, int32 flag) { Forward<kDrawPaintPoly>(points, n, flag); }
void DFrameRect(const Rect *rect) { Forward<kDrawFrameRect>(rect); }
void DPaintRect(const Rect *rect) { Forward<kDrawPaintRect>(rect); }
void DFrameRoundRect(const Rect *rect, int32 ovalWidth, int32 ovalHeight) {
  Forward<kDrawFrameRoundRect>(rect, ovalWidth, ovalHeight);
}
void DPaintRoundRect(const Rect *rect, int32 ovalWidth, int32 ovalHeight) {
  Forward<kDrawPaintRoundRect>(rect, ovalWidth, ovalHeight);
}
void DFrameOval(const Rect *rect) { Forward<kDrawFrameOval>(rect); }
void DPaintOval(const Rect *rect) { Forward<kDrawPaintOval>(rect); }
void DFrameArc(const Rect *rect, int32 startAngle, int32 arcAngle) {
  Forward<kDrawFrameArc>(rect, startAngle, arcAngle);
}
void DPaintArc(const Rect *rect, int32 startAngle, int32 arcAngle) {
  Forward<kDrawPaintArc>(rect, startAngle, arcAngle);
}
void DGrayOutRect(const Rect *rect, uInt32 colour) { Forward<kDrawGrayOutRect>(rect, colour); }
void DDrawBitsEntry(const void *bits, const void *colourTable, const void *pixels) {
  Forward<kDrawDrawBits>(bits, colourTable, pixels);
}
void TDraw(UHandle textRecord) { Forward<kDrawTextDraw>(textRecord); }
// Has no effect in a PostScript port, whose slot is an empty function; the same holds for
// DScrollRect.
void DHiliteRect(const Rect *rect, uInt32 a, uInt32 b, uInt32 c, uInt32 d) {
  Forward<kDrawHiliteRect>(rect, a, b, c, d);
}
void DScrollRect(const Rect *rect, int32 dh, int32 dv, int32 invalidate, uInt32 fillColour, uInt32 bwFillColour) {
  Forward<kDrawScrollRect>(rect, dh, dv, invalidate, fillColour, bwFillColour);
}
// Warns without a table, yet is silent under the refusing table, whose flush slot is a no-op.
void DFlush(void) { Forward<kDrawFlush>(); }
// The point travels packed in one int32; the screen table's slot unpacks it and stores both
// coordinates in gPort.
void DSetOrigin(int32 packedPoint) { Forward<kDrawSetOrigin>(packedPoint); }
