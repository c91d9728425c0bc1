// The cells of an array control. An array shows a grid of cells with one
// element object, which stands in one cell (the array's current row and
// column) and is moved from cell to cell to draw or hit-test each. A cell
// is the element's bounds, grown by one pixel on each side when the array
// shows cell borders. The walk over the visible cells starts in the cell
// after the current one, runs row by row and ends in the cell it started
// from, so the element is back in its place, with the drawing state put
// back, for the last call.
#include <cstdlib>

#include "data/arrays/panel_data_pointers.h"
#include "panel/objects/panel_heap_checks.h"
#include "zr/debug.h"
#include "zr/panel_draw.h"
#include "zr/panel_editor.h"
#include "zr/panel_methods.h"
#include "zr/window_port.h"

using namespace panelobj;

int32 gDrawingArrayElements = 0;
int32 gArrayWalksRefused = 0;

namespace {

constexpr uInt32 kArrayCellBorders = 0x40000;
constexpr int32 kMaxCoordinate = 32767;
constexpr int32 kMaxVisibleCells = 65536;

// The size of one cell: the element's bounds, grown by 1 on each side with
// cell borders.
void CellSize(ObjHeap heap, int32 array, int32 element, int32 *width, int32 *height) {
  const Rect b = PanelPartOf(heap, element)->bounds;
  const int32 border = (PanelPartOf(heap, array)->flags & kArrayCellBorders) ? 2 : 0;
  *width = b.right - b.left + border;
  *height = b.bottom - b.top + border;
}

}  // namespace

void MoveArrayElemToCell(ObjHeap heap, int32 array, int32 row, int32 column) {
  if (!HoldsRecord(heap, array, sizeof(PanelArray))) return;
  const int32 element = PanelRecord<PanelArray>(heap, array)->element;
  if (!HoldsRecord(heap, element, sizeof(PanelPart))) return;
  int32 width, height;
  CellSize(heap, array, element, &width, &height);
  const PanelArray *arr = PanelRecord<PanelArray>(heap, array);
  const Point distance{int16((row - arr->currentRow) * height), int16((column - arr->currentColumn) * width)};
  (void)ObjSetSizeNoUndo(heap, element, PackedPoint(distance));
  PanelArray *moved = PanelRecord<PanelArray>(heap, array);
  moved->currentRow = int16(row);
  moved->currentColumn = int16(column);
}

void ForEachVisibleArrayElem(ObjHeap heap, int32 array, const void *arrayData, ArrayCellProc callback, int32 force,
                             void *record) {
  if (!HoldsRecord(heap, array, sizeof(PanelArray))) return;
  if (!force && !WNeedsDraw(&PanelPartOf(heap, array)->bounds)) return;
  const int32 element = PanelRecord<PanelArray>(heap, array)->element;
  if (element == 0 || !HoldsRecord(heap, element, sizeof(PanelPart))) return;
  const int32 content = FindPart(heap, array, kPartContent, 0);
  if (!content) {
    DInternalWarn("no kContentRectID !!");
    return;
  }
  if ((PanelPartOf(heap, content)->flags & kPartHidden) || (PanelPartOf(heap, element)->flags & kPartHidden)) return;

  int32 width, height;
  CellSize(heap, array, element, &width, &height);
  const PanelArray grid = *PanelRecord<PanelArray>(heap, array);
  const int32 lastRow = grid.visibleRowsMinus1 < 0 ? 0 : grid.visibleRowsMinus1;
  const int32 lastColumn = grid.visibleColumnsMinus1 < 0 ? 0 : grid.visibleColumnsMinus1;
  const int32 cells = (lastRow + 1) * (lastColumn + 1);
  // The grid comes from a stored heap: one whose far cells lie past the
  // coordinate range, or with more cells than a panel can show, is
  // reported and not walked.
  if (int64(lastColumn) * std::abs(width) > kMaxCoordinate || int64(lastRow) * std::abs(height) > kMaxCoordinate ||
      cells > kMaxVisibleCells) {
    DWarn("array 0x%lx: a grid of %ld x %ld cells is past what a panel shows", long(array), long(lastRow + 1),
          long(lastColumn + 1));
    return;
  }
  // Every cell must lie in panel coordinates: the grid's corners, found
  // from the element's place in its current cell, and that cell inside
  // the grid. Otherwise the walk would move the element off the panel.
  const Rect at = PanelPartOf(heap, element)->bounds;
  const int64 gridTop = int64(at.top) - int64(grid.currentRow) * height;
  const int64 gridLeft = int64(at.left) - int64(grid.currentColumn) * width;
  const int64 gridBottom = gridTop + int64(lastRow + 1) * height;
  const int64 gridRight = gridLeft + int64(lastColumn + 1) * width;
  if (grid.currentRow < 0 || grid.currentRow > lastRow || grid.currentColumn < 0 || grid.currentColumn > lastColumn ||
      gridTop < -kMaxCoordinate - 1 || gridLeft < -kMaxCoordinate - 1 || gridBottom > kMaxCoordinate ||
      gridRight > kMaxCoordinate) {
    ++gArrayWalksRefused;
    DWarn("array 0x%lx: cells of its grid lie outside panel coordinates; not walked", long(array));
    return;
  }

  const int32 savedDrawing = gDrawingArrayElements;
  const int32 savedFocusFrames = gDrawFocusFrames;
  gDrawingArrayElements = 1;
  gDrawFocusFrames = 0;
  ObjHeap savedHeap = nullptr;
  int32 savedObject = 0;
  const void *savedData = nullptr;
  SwapDrawObj(nullptr, 0, &savedHeap, &savedObject, 1);
  SwapDrawData(nullptr, &savedData, 1);
  UHandle value = nullptr;
  if (arrayData) value = *static_cast<const UHandle *>(arrayData);
  for (int32 step = 1; step <= cells; ++step) {
    PanelArray *arr = PanelRecord<PanelArray>(heap, array);
    int32 dv = 0, dh = width;
    int32 column = arr->currentColumn + 1, row = arr->currentRow;
    if (column > lastColumn) {
      column = 0;
      dh = -(lastColumn * width);
      if (++row > lastRow) {
        row = 0;
        dv = -(lastRow * height);
      } else {
        dv = height;
      }
    }
    arr->currentRow = int16(row);
    arr->currentColumn = int16(column);
    (void)ObjSetSizeNoUndo(heap, element, PackedPoint(Point{int16(dv), int16(dh)}));
    if (step == cells) {
      SwapDrawObj(savedHeap, savedObject, nullptr, nullptr, 1);
      SwapDrawData(savedData, nullptr, 1);
      gDrawFocusFrames = savedFocusFrames;
    }
    const void *cellData = arrayData ? EltDataPtr(heap, array, &value, 0) : nullptr;
    callback(heap, element, cellData, record);
  }
  gDrawingArrayElements = savedDrawing;
}
