// Showing a new value in an array control. The array owns one element
// object and shows a grid of cells by moving that object from cell to
// cell (the walk of ForEachVisibleArrayElem, which refuses a grid whose
// cells leave panel coordinates). In each cell the element shows the
// element value of that cell: with old data, only what changed is shown
// (the element compares old and new itself); without, or where the cell
// went from holding an element to none or back, the cell is painted in the
// frame's colour and the element drawn whole, a cell beyond the array's
// size showing the default element greyed out. With the selection shown,
// each cell's part of the selection outline is drawn in blue.
#include <cstring>

#include "data/arrays/panel_data_pointers.h"
#include "data/type_heap/type_heap.h"
#include "panel/draw/display_internal.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/memory.h"
#include "zr/panel_core.h"
#include "zr/panel_methods.h"

using namespace panelobj;
using namespace paneldraw;
using namespace paneldisplay;

namespace {

constexpr int32 kArrayPrivateHandleBytes = 12;
constexpr uInt32 kArrayOutlineShown = 0x20000;  // the selection outline is drawn
constexpr uInt32 kArrayBordersShown = 0x40000;  // cells one pixel apart on each side
constexpr uInt32 kOutlineColour = 0x0000FF;
constexpr int32 kMaxOutlineDims = 64;

// What the walk carries from cell to cell.
struct CellWalk {
  int32 array;
  int32 frame;
  const void *oldData;  // the old array value's handle pointer, null none
  UHandle oldValue;
  const void *defaultElement;
  DColor fill;
  bool borders;
  bool selection;
  int32 dims;
  UHandle indexes, starts, ends;
  int32 result;
};

int32 HandleWord(UHandle h, int32 i, int32 fallback) {
  if (!h || !DSIsHandle(h) || DSGetHandleSize(h) < 4 * (i + 2)) return fallback;
  int32 v;
  std::memcpy(&v, *h + 4 + 4 * i, 4);
  return v;
}

Rect CellRect(ObjHeap heap, int32 element, bool borders) {
  Rect r = Rec(heap, element)->bounds;
  if (borders) r = Rect{int16(r.top - 1), int16(r.left - 1), int16(r.bottom + 1), int16(r.right + 1)};
  return r;
}

int32 CellOutline(ObjHeap heap, const CellWalk &w) {
  return ArrayCellOutline(heap, w.array, ArraySelection{w.dims, w.indexes, w.starts, w.ends});
}

void PaintCell(const Rect &cell, DColor fill) {
  DSelectNormPen(fill, fill);
  DPaintRect(&cell);
}

void ShowCell(ObjHeap heap, int32 element, const void *cellData, void *record) {
  auto &w = *static_cast<CellWalk *>(record);
  const Rect cell = CellRect(heap, element, w.borders);
  const void *oldCell = w.oldData ? EltDataPtr(heap, w.array, &w.oldValue, 0) : nullptr;
  const bool hidden = Hidden(heap, element);
  const int32 outline = w.selection ? CellOutline(heap, w) : 0;
  if (w.oldData && ((oldCell != nullptr) == (cellData != nullptr))) {
    if (gDeferDisplayDraw) {
      (void)oInval(heap, element, 1);
      w.result |= kDisplayInvalidated;
    } else if (cellData) {
      if (w.selection && outline == 0) {
        // The cell leaves the outline: its frame or the element is drawn
        // again, so no blue stays behind.
        if (w.borders) {
          if (w.fill == kTransparentColour) {
            (void)oInval(heap, element, 1);
            w.result |= kDisplayInvalidated;
          } else {
            DSelectNormPen(w.fill, w.fill);
            DFrameRect(&cell);
          }
        } else if (!hidden) {
          (void)oDraw(heap, element, ObjArg(cellData), 0, kDrawNormal);
        }
      }
      w.result |= oDisplayVal(heap, element, ObjArg(oldCell), ObjArg(cellData));
      if (HoldsRecord(heap, element, sizeof(PanelDDO)))
        PanelRecord<PanelDDO>(heap, element)->rangeFlags &= int16(~kRangePassDown);
    }
  } else if (w.fill == kTransparentColour || gDeferDisplayDraw) {
    (void)oInval(heap, element, 0);
    w.result |= kDisplayInvalidated;
  } else {
    PaintCell(cell, w.fill);
    if (!hidden) (void)oDraw(heap, element, ObjArg(cellData ? cellData : w.defaultElement), 0, kDrawNormal);
    if (!cellData) DGrayOutRect(&cell, w.fill);
  }
  if (w.selection && outline) DrawArraySelectionOutline(&cell, outline, kOutlineColour);
}

DColor FrameFill(ObjHeap heap, int32 frame) {
  if (HoldsRecord(heap, frame, sizeof(PanelCosmetic)) && ObjIsKindOf(heap, frame, kClassCosmetic))
    return PanelRecord<PanelCosmetic>(heap, frame)->colors[1];
  return GetBackgroundColor(heap, frame, kDefaultDimColour, nullptr);
}

}  // namespace

int32 paneldraw::ArrayCellOutline(ObjHeap heap, int32 array, const ArraySelection &selection) {
  const PanelArray *arr = PanelRecord<PanelArray>(heap, array);
  ArrayOutlineDim dims[kMaxOutlineDims];
  const int32 n = selection.dims < 1 ? 1 : (selection.dims > kMaxOutlineDims ? kMaxOutlineDims : selection.dims);
  for (int32 d = 0; d < n; ++d) {
    int32 offset;
    bool rows;
    if (n == 1) {
      rows = arr->currentRow != 0 || arr->visibleColumnsMinus1 <= 0;
      offset = arr->currentRow != 0 ? arr->currentRow : arr->currentColumn;
    } else {
      rows = d == 0 && n == 2;
      offset = rows ? arr->currentRow : arr->currentColumn;
    }
    dims[d] = {HandleWord(selection.indexes, d, 0) + offset, HandleWord(selection.starts, d, 0),
               HandleWord(selection.ends, d, 0), rows};
  }
  return ArraySelectionOutline(n, dims);
}

int32 ArraySelectionOutline(int32 dims, const ArrayOutlineDim *dim) {
  int32 code = 15;
  for (int32 d = 0; d < dims && code; ++d) {
    const ArrayOutlineDim &x = dim[d];
    const int32 leading = x.rows ? 3 : 5;     // top edge, left edge
    const int32 trailing = x.rows ? 12 : 10;  // bottom edge, right edge
    if (x.start < x.end) {
      if (x.index < x.start || x.index >= x.end) code = 0;
    } else if (x.end < x.start) {
      if (x.index < x.end || x.index >= x.start) code = 0;
    } else if (x.index == x.start) {
      code &= leading;
    } else if (int64(x.index) == int64(x.start) - 1) {
      code &= trailing;
    } else {
      code = 0;
    }
  }
  return code;
}

void DrawArraySelectionOutline(const Rect *cell, int32 code, uInt32 colour) {
  const int32 l = cell->left, t = cell->top, r = cell->right - 1, b = cell->bottom - 1;
  if (r < l || b < t) return;
  DSelectNormPen(colour, colour);
  switch (code) {
    case 1: DSetPixel(l, t); break;
    case 2: DSetPixel(r, t); break;
    case 4: DSetPixel(l, b); break;
    case 8: DSetPixel(r, b); break;
    case 3: DMoveTo(l, t), DLineTo(r, t); break;
    case 12: DMoveTo(l, b), DLineTo(r, b); break;
    case 5: DMoveTo(l, t), DLineTo(l, b); break;
    case 10: DMoveTo(r, t), DLineTo(r, b); break;
    case 15: DFrameRect(cell); break;
    default: break;
  }
}

int32 IndArrMethDisplayVal(ObjHeap heap, int32 array, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  if (!newData) return NoExecuteData("IndArrMeth");
  if (!HoldsRecord(heap, array, sizeof(PanelArray)) || !IsObjVisibleOnPanel(heap, array)) return 0;
  SwitchScope defer(&gDeferDisplayDraw, gDeferDisplayDraw || (Rec(heap, array)->flags & kPartGreyed) ? 1 : 0);
  const int32 frame = FindPart(heap, array, kPartContent, 0);
  if (!frame || !HoldsRecord(heap, frame, sizeof(PanelPart))) return 0;
  if (Rec(heap, frame)->flags & kPartInvalidateOnly) return InvalObject(heap, frame, 1);
  const int32 element = PanelRecord<PanelArray>(heap, array)->element;
  if (!HoldsRecord(heap, element, sizeof(PanelPart))) return 0;
  SwitchScope inElement(&gInArrayElement, 1);
  const TypeDesc *type = ControlValueType(heap, array);
  const TypeDesc *elementType = type && TDCode(TDPSkipNames(const_cast<TypeDesc *>(type))) == TypeCode::Array
                                    ? TDPArrayElement(TDPSkipNames(const_cast<TypeDesc *>(type)))
                                    : nullptr;
  const int32 elementSize = elementType ? DataSize(elementType) : 0;
  const int32 place = PanelRecord<PanelArray>(heap, array)->priv.dsOffset;
  const int32 defaultAt = elementType ? AlignDatum(elementType, place + kArrayPrivateHandleBytes) : 0;
  const UPtr priv = elementType && place > 0 ? FPHeapDataPtr(heap, place, defaultAt - place + elementSize) : nullptr;
  if (!priv) {
    CountBadPlace();
    DWarn("IndArrMeth::DisplayVal: bad dataspace or offset");
    return kDisplayIncomplete;
  }
  CellWalk w{};
  w.array = array;
  w.frame = frame;
  w.oldData = reinterpret_cast<const void *>(oldData);
  if (w.oldData) std::memcpy(&w.oldValue, w.oldData, sizeof w.oldValue);
  w.defaultElement = priv + (defaultAt - place);
  w.fill = FrameFill(heap, frame);
  w.borders = (Rec(heap, array)->flags & kArrayBordersShown) != 0;
  w.selection = (Rec(heap, array)->flags & kArrayOutlineShown) != 0;
  w.dims = type ? TDCount(TDPSkipNames(const_cast<TypeDesc *>(type))) : 1;
  std::memcpy(&w.indexes, priv, sizeof(UHandle));
  std::memcpy(&w.starts, priv + 4, sizeof(UHandle));
  std::memcpy(&w.ends, priv + 8, sizeof(UHandle));
  // The element takes the array's pass-down bit for the walk.
  int16 *elementFlags =
      HoldsRecord(heap, element, sizeof(PanelDDO)) ? &PanelRecord<PanelDDO>(heap, element)->rangeFlags : nullptr;
  const int16 *arrayFlags = &PanelRecord<PanelDDO>(heap, array)->rangeFlags;
  if (elementFlags) *elementFlags = int16((*elementFlags & ~kRangePassDown) | (*arrayFlags & kRangePassDown));
  const int32 refusedBefore = gArrayWalksRefused;
  ForEachVisibleArrayElem(heap, array, reinterpret_cast<const void *>(newData), &ShowCell, 1, &w);
  if (gArrayWalksRefused != refusedBefore) CountCellWalkCut();
  if (HoldsRecord(heap, element, sizeof(PanelDDO)))
    PanelRecord<PanelDDO>(heap, element)->rangeFlags &= int16(~kRangePassDown);
  return w.result;
}
