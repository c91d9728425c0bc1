// The function type of each slot of a drawing table, so that tables are
// filled and slots called with their types checked.
#pragma once

#include "zr/colors.h"
#include "zr/draw.h"

// Ties each slot number to one function type at compile time, while the table itself holds untyped
// pointers. The general template is only declared, so using a slot without a line below fails to
// compile. SetSlot stores a function after checking it against the type, and SlotOf casts it back
// to that same type for the call.
template <int32 kSlot>
struct DrawSlot;
// Takes variable arguments because the commas in a function type would otherwise split it into
// several macro arguments.
#define ZR_DRAW_SLOT(slot, ...) \
  template <>                   \
  struct DrawSlot<slot> {       \
    using Type = __VA_ARGS__;   \
  }
ZR_DRAW_SLOT(kDrawDepth, int32 (*)(void));
ZR_DRAW_SLOT(kDrawIsBW, int32 (*)(void));
ZR_DRAW_SLOT(kDrawIsPixelPort, int32 (*)(void));
ZR_DRAW_SLOT(kDrawSelectNormPen, void (*)(DColor, DColor));
ZR_DRAW_SLOT(kDrawSelectPen, void (*)(int32, DColor, DColor));
ZR_DRAW_SLOT(kDrawGetPenPos, void (*)(int32 *));
ZR_DRAW_SLOT(kDrawSetPixel, void (*)(int32, int32));
ZR_DRAW_SLOT(kDrawMove, void (*)(int32, int32));
ZR_DRAW_SLOT(kDrawMoveTo, void (*)(int32, int32));
ZR_DRAW_SLOT(kDrawLine, void (*)(int32, int32));
ZR_DRAW_SLOT(kDrawLineTo, void (*)(int32, int32));
ZR_DRAW_SLOT(kDrawMHLine, void (*)(int32, int32, int32));
ZR_DRAW_SLOT(kDrawMHLineTo, void (*)(int32, int32, int32));
ZR_DRAW_SLOT(kDrawPolyLine, void (*)(const Point *, int32));
ZR_DRAW_SLOT(kDrawPaintPoly, void (*)(const Point *, int32, int32));
ZR_DRAW_SLOT(kDrawFrameRect, void (*)(const Rect *));
ZR_DRAW_SLOT(kDrawPaintRect, void (*)(const Rect *));
ZR_DRAW_SLOT(kDrawFrameRoundRect, void (*)(const Rect *, int32, int32));
ZR_DRAW_SLOT(kDrawPaintRoundRect, void (*)(const Rect *, int32, int32));
ZR_DRAW_SLOT(kDrawFrameOval, void (*)(const Rect *));
ZR_DRAW_SLOT(kDrawPaintOval, void (*)(const Rect *));
ZR_DRAW_SLOT(kDrawFrameArc, void (*)(const Rect *, int32, int32));
ZR_DRAW_SLOT(kDrawPaintArc, void (*)(const Rect *, int32, int32));
ZR_DRAW_SLOT(kDrawGrayOutRect, void (*)(const Rect *, DColor));
ZR_DRAW_SLOT(kDrawSetClip, void (*)(const Rect *));
ZR_DRAW_SLOT(kDrawGetClip, void (*)(Rect *));
// The last image is the mask, 0 for none; the rectangles are source, then destination.
ZR_DRAW_SLOT(kDrawDrawImage, int32 (*)(ImageID, const Rect *, const Rect *, DColor, DColor, DColor, DColor, ImageID));
ZR_DRAW_SLOT(kDrawDrawBits, void (*)(const void *, const void *, const void *));
ZR_DRAW_SLOT(kDrawTextBox,
             void (*)(const Rect *, uInt32, const uInt8 *, int32, FontIndex, DColor, DColor, DColor, DColor));
ZR_DRAW_SLOT(kDrawTextDraw, void (*)(UHandle));
ZR_DRAW_SLOT(kDrawSetResolution, MgErr (*)(int32, int32));
ZR_DRAW_SLOT(kDrawRestoreResolution, void (*)(void));
ZR_DRAW_SLOT(kDrawHiliteRect, void (*)(const Rect *, uInt32, uInt32, uInt32, uInt32));
ZR_DRAW_SLOT(kDrawScrollRect, void (*)(const Rect *, int32, int32, int32, DColor, DColor));
ZR_DRAW_SLOT(kDrawFlush, void (*)(void));
ZR_DRAW_SLOT(kDrawSetDrawable, void (*)(ImageID));
// The result tells whether the rectangle was written: DGetDrawableRect returns 1 if so and 0 if
// not.
ZR_DRAW_SLOT(kDrawGetDrawableRect, int32 (*)(Rect *));
ZR_DRAW_SLOT(kDrawSetOrigin, void (*)(int32));
#undef ZR_DRAW_SLOT

// The slot's function in a table.
template <int32 kSlot>
typename DrawSlot<kSlot>::Type SlotOf(const DrawFuncTable &table) {
  // The cast is sound only because it restores the type the function was stored with. Changing a
  // type in the list above thus changes both the storing and the calling side. An unfilled slot
  // gives null, which is not checked here.
  return reinterpret_cast<typename DrawSlot<kSlot>::Type>(table.slots[kSlot]);
}
// The function's type depends on the slot, so it can't be deduced and the slot must be named in
// the call. This also lets a lambda without captures convert to the pointer.
template <int32 kSlot>
void SetSlot(DrawFuncTable &table, typename DrawSlot<kSlot>::Type function) {
  table.slots[kSlot] = reinterpret_cast<void *>(function);
}
