// The Draw of controls that hold other controls or only parts: the plain
// control (its visible parts), arrays (their parts and one cell per
// visible element), type definitions, measurement data and variants. Each
// ends with the closing step, which dims a greyed control.
#include <cstring>

#include "data/arrays/panel_data_pointers.h"
#include "data/type_heap/type_heap.h"
#include "panel/draw/panel_draw_internal.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/memory.h"
#include "zr/panel_blink.h"
#include "zr/panel_core.h"
#include "zr/panel_display.h"
#include "zr/panel_methods.h"

using namespace panelobj;
using namespace paneldraw;

namespace {

constexpr uInt32 kArrayCellGap = 0x40000;  // cells one pixel apart on each side
constexpr uInt32 kArrayShowsSelection = 0x20000;
constexpr uInt32 kTypeDefDimmed = 0x2 | 0x10000;

// The parts list of a control, checked.
int32 PartsOf(ObjHeap heap, int32 control, int32 *list) {
  *list = PanelRecord<PanelGrouper>(heap, control)->parts;
  return DrawListCount(heap, *list, control);
}

// The record handed to each cell of an array.
constexpr int32 kArrayPrivateHandles = 12;

struct ArrayCellRecord {
  int16 row, column;
  int32 outline;
  int32 array;
  ObjHeap heap;
  bool outlined;  // the array shows its selection and has one
  ArraySelection selection;
};

// The selection an array shows in its cells (flag 0x20000): the shown
// indexes, selection starts and ends of its private data, when both the
// starts and the ends are there.
bool ShownSelection(ObjHeap heap, int32 array, ArraySelection *selection) {
  if (!(Rec(heap, array)->flags & kArrayShowsSelection)) return false;
  const UPtr priv = FPHeapDataPtr(heap, PanelRecord<PanelArray>(heap, array)->priv.dsOffset, kArrayPrivateHandles);
  if (!priv) return false;
  std::memcpy(&selection->indexes, priv, sizeof(UHandle));
  std::memcpy(&selection->starts, priv + 4, sizeof(UHandle));
  std::memcpy(&selection->ends, priv + 8, sizeof(UHandle));
  const TypeDesc *type = FindTypeIDTD(heap, PanelRecord<PanelArray>(heap, array)->ddo.typeId, 0);
  selection->dims = type && TDCode(TDPSkipNames(type)) == TypeCode::Array ? TDCount(TDPSkipNames(type)) : 1;
  return selection->starts && selection->ends;
}

void DrawArrayElement(ObjHeap heap, int32 element, const void *cellData, void *recordArg) {
  auto *record = static_cast<ArrayCellRecord *>(recordArg);
  const int32 array = record->array;
  const PanelArray *arr = PanelRecord<PanelArray>(heap, array);
  const void *data = cellData;
  if (!data) {
    // The default element lies behind the three handles of the private data;
    // the data space must hold it whole (the offset comes from the stored
    // panel).
    const TypeDesc *type = FindTypeIDTD(heap, arr->ddo.typeId, 0);
    const int32 elementSize =
        type && TDCode(TDPSkipNames(type)) == TypeCode::Array ? DataSize(TDPArrayElement(type)) : 0;
    const UPtr priv = FPHeapDataPtr(heap, arr->priv.dsOffset, kArrayPrivateHandles + elementSize);
    if (!priv) {
      DWarn("DrawArrayElement: No dataspace");
      return;
    }
    data = priv + kArrayPrivateHandles;
  }
  DrawObject(heap, element, data, 0, kDrawNormal);
  // The cell the stashed edit text was drawn in: the first one drawn after
  // the stash was filled (the element's label may fill it in this Draw).
  if (RootWord(heap, kHdrExtStashedText) && record->row == -1) {
    const PanelArray *now = PanelRecord<PanelArray>(heap, array);
    record->row = now->currentRow;
    record->column = now->currentColumn;
  }
  Rect cell = Rec(heap, element)->bounds;
  if (Rec(heap, array)->flags & kArrayCellGap)
    cell = Rect{int16(cell.top - 1), int16(cell.left - 1), int16(cell.bottom + 1), int16(cell.right + 1)};
  if (!cellData && !(Rec(heap, array)->flags & kPartGreyed)) {
    const int32 content = FindPart(heap, array, kPartContent, 0);
    DGrayOutRect(&cell, GetBackgroundColor(heap, content ? content : array, kDefaultDimColour, nullptr));
  }
  if (record->outlined) {
    if (const int32 code = ArrayCellOutline(heap, array, record->selection))
      DrawArraySelectionOutline(&cell, code, uInt32(record->outline));
  }
}

// The edited text of the element was put in the stash while the element
// stood in a cell the walk drew, and stays there while the element moves
// on; the walk ends with the element back in the array's operated cell.
// The stashed text is moved by the cells between, when it then lies over
// the element.
void ShiftStashedEditText(ObjHeap heap, int32 array, const ArrayCellRecord &record) {
  const auto stash = reinterpret_cast<TextRecHandle>(intptr_t(RootWord(heap, kHdrExtStashedText)));
  if (!stash || record.row == -1) return;
  const PanelArray *arr = PanelRecord<PanelArray>(heap, array);
  const int32 focus = RootWord(heap, kHdrExtKeyFocusObject);
  if (focus == 0 || (focus != arr->element && focus != array)) return;
  const Rect element = Rec(heap, arr->element)->bounds;
  const int32 gap = (Rec(heap, array)->flags & kArrayCellGap) ? 2 : 0;
  const int32 dh = (element.right - element.left + gap) * (arr->currentColumn - record.column);
  const int32 dv = (element.bottom - element.top + gap) * (arr->currentRow - record.row);
  if (dh == 0 && dv == 0) return;
  Rect moved{};
  TGetRect(stash, &moved, nullptr);
  DOffsetRect(&moved, int16(dh), int16(dv));
  Rect meet{};
  if (DSectRect(&moved, &element, &meet)) TOffsetRect(stash, PackedPoint(Point{int16(dv), int16(dh)}));
}

}  // namespace

void DDOCloseDraw(ObjHeap heap, int32 object, int32 state, bool drawParts) {
  if (!HoldsRecord(heap, object, sizeof(PanelGrouper)) || Hidden(heap, object)) return;
  if (drawParts) {
    int32 list = 0;
    const int32 count = PartsOf(heap, object, &list);
    for (int32 i = count - 1; i >= 0; --i) {
      const int32 part = DrawListEntry(heap, list, i);
      if (part && !Hidden(heap, part)) DrawObject(heap, part, nullptr, 0, state);
    }
  }
  DimGreyedObject(heap, object);
}

int32 DDOMethDraw(ObjHeap heap, int32 control, ObjArg, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, control, sizeof(PanelGrouper), stateArg, true);
  if (!scope.Begun()) return 0;
  const int32 state = scope.state;
  DDOCloseDraw(heap, control, state, true);
  return 0;
}

int32 IndArrMethDraw(ObjHeap heap, int32 array, ObjArg data, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, array, sizeof(PanelArray), stateArg, true);
  if (!scope.Begun()) return 0;
  const int32 state = scope.state;
  int32 list = 0;
  const int32 count = PartsOf(heap, array, &list);
  const UHandle ds = GetFPHeapDataSpace(heap);
  const int32 priv = PanelRecord<PanelArray>(heap, array)->priv.dsOffset;
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || !HoldsRecord(heap, part, sizeof(PanelPart))) continue;
    const PanelPart *p = Rec(heap, part);
    if (p->partId == 20) {
      int32 range = CheckObjRange(heap, array);
      DrawObject(heap, part, &range, 0, kDrawNormal);
    } else if (p->partId == kPartArrayIndexDisplay) {
      const void *index = nullptr;
      const UHandle indexes =
          ds && priv > 0 && priv + 4 <= DSGetHandleSize(ds) ? *reinterpret_cast<UHandle *>(*ds + priv) : nullptr;
      if (!indexes) {
        DWarn("IndArrMeth::Draw: bad private data...draw anyway");
      } else if (DSIsHandle(indexes) && 4 + 4 * (p->partIndex + 1) <= DSGetHandleSize(indexes) && p->partIndex >= 0) {
        index = *indexes + 4 + 4 * p->partIndex;
      }
      DrawObject(heap, part, index, 0, kDrawNormal);
    } else {
      DrawObject(heap, part, nullptr, 0, kDrawNormal);
    }
    if (p->partId != kPartContent) continue;
    const int32 element = PanelRecord<PanelArray>(heap, array)->element;
    if (HoldsRecord(heap, element, sizeof(PanelPart)) && !Hidden(heap, element)) {
      ArrayCellRecord record{-1, -1, 0x0000FF, array, heap, false, ArraySelection{}};
      record.outlined = ShownSelection(heap, array, &record.selection);
      ForEachVisibleArrayElem(heap, array, DataArg(data), &DrawArrayElement, 1, &record);
      ShiftStashedEditText(heap, array, record);
    }
  }
  DDOCloseDraw(heap, array, state, false);
  return 0;
}

int32 TypeDefMethDraw(ObjHeap heap, int32 typeDef, ObjArg data, ObjArg listArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, typeDef, sizeof(PanelGrouper), stateArg, true);
  if (!scope.Begun()) return 0;
  const int32 state = scope.state;
  int32 list = 0;
  const int32 count = PartsOf(heap, typeDef, &list);
  const int32 defined = FindPart(heap, typeDef, kPartTypeDefControl, 0);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || !HoldsRecord(heap, part, sizeof(PanelPart))) continue;
    const int16 partId = Rec(heap, part)->partId;
    if (partId == kPartTypeDefControl) {
      DrawObject(heap, part, DataArg(data), int32(listArg), state);
    } else if (partId == 20) {
      int32 range = CheckObjRange(heap, defined);
      DrawObject(heap, part, &range, 0, state);
    } else {
      DrawObject(heap, part, nullptr, 0, state);
    }
  }
  DDOCloseDraw(heap, typeDef, state, false);
  if (Rec(heap, typeDef)->flags & kTypeDefDimmed)
    DGrayOutRect(&Rec(heap, typeDef)->bounds, GetBackgroundColor(heap, typeDef, kDefaultDimColour, nullptr));
  return 0;
}

int32 MeasDataMethDraw(ObjHeap heap, int32 control, ObjArg data, ObjArg listArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, control, sizeof(PanelGrouper), stateArg, true);
  if (!scope.Begun()) return 0;
  const int32 state = scope.state;
  int32 list = 0;
  const int32 count = PartsOf(heap, control, &list);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || !HoldsRecord(heap, part, sizeof(PanelPart))) continue;
    if (Rec(heap, part)->partId == kPartMeasurementContent)
      DrawObject(heap, part, DataArg(data), int32(listArg), state);
    else
      DrawObject(heap, part, nullptr, 0, state);
  }
  DDOCloseDraw(heap, control, state, false);
  return 0;
}

int32 OleVariantMethDraw(ObjHeap heap, int32 control, ObjArg, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, control, sizeof(PanelGrouper), stateArg, true);
  if (!scope.Begun()) return 0;
  const int32 state = scope.state;
  int32 list = 0;
  const int32 count = PartsOf(heap, control, &list);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (part && !Hidden(heap, part)) DrawObject(heap, part, nullptr, 0, kDrawNormal);
  }
  DDOCloseDraw(heap, control, state, false);
  return 0;
}
