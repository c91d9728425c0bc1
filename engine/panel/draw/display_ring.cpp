// Showing a new value in a ring: the item carrying the value (or, for a
// ring without item values, the value taken as the item's index) is shown
// by the ring's picture (part 14), its text (part 12) and its digital
// display (part 10). A value no item carries shows item 0's place with the
// value itself in angle brackets in the text, which is marked stale so
// that a later matching value takes the brackets away.
#include <cstring>

#include "panel/draw/display_internal.h"
#include "zr/numeric.h"
#include "zr/panel_rings.h"

using namespace panelobj;
using namespace paneldraw;
using namespace paneldisplay;

namespace {

constexpr int32 kPartRingPicture = 14;
constexpr uInt32 kRingTextUnmatched = 0x8000000;  // the text shows the value in angle brackets
constexpr int32 kNoItemValues = -1;
constexpr int32 kNotAmongItems = -2;

bool IsEnumCode(int32 code) { return code >= TypeCode::EB && code <= TypeCode::EL; }
bool IsSignedIntCode(int32 code) {
  return code == TypeCode::I8 || code == TypeCode::I16 || code == TypeCode::I32 || code == TypeCode::I64;
}

// The number of text items of the ring (its part 12's item list).
int32 RingTextItems(ObjHeap heap, int32 ring) {
  const int32 text = FindPart(heap, ring, kPartMultiLabel, 0);
  if (!text || !HoldsRecord(heap, text, sizeof(PanelMultiLabel))) return 0;
  const int32 count = MultiLabelItemCount(PanelRecord<PanelMultiLabel>(heap, text)->items);
  return count < 0 ? 0 : count;
}

}  // namespace

int32 StdRingMethDisplayVal(ObjHeap heap, int32 ring, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  const void *fresh = reinterpret_cast<const void *>(newData);
  int32 result = 0;
  if (!DisplayValBegins(heap, ring, reinterpret_cast<const void *>(oldData), fresh, "StdRingMeth", true, &result))
    return result;
  const TypeDesc *type = ControlValueType(heap, ring);
  const int32 code = type ? int32(TDCode(TDPSkipNames(const_cast<TypeDesc *>(type)))) : int32(TypeCode::I32);
  const int32 picture = FindPart(heap, ring, kPartRingPicture, 0);
  bool unmatched = false;
  int32 item = RingFindValue(heap, ring, fresh);
  if (item == kNoItemValues) {
    ConvertNum(code, fresh, TypeCode::I32, &item);
    if (!IsEnumCode(code) && !picture && (item < 0 || item >= RingTextItems(heap, ring))) {
      unmatched = true;
      item = 0;
    }
  } else if (item == kNotAmongItems) {
    unmatched = true;
    item = 0;
  }
  int32 shown = item;
  if (IsSignedIntCode(code)) {
    if (shown < 0) shown = 0;
    if (shown >= 0x10000) shown = 0xFFFF;
  } else if (shown < 0 || shown > 0xFFFF) {
    shown = 0xFFFF;
  }
  const uInt16 index = uInt16(shown);
  SwitchScope defer(&gDeferDisplayDraw, 0);
  if (picture) {
    if (!FindPart(heap, ring, kPartContent, 0))
      result |= InvalObject(heap, picture, 1);
    else
      result |= oDisplayVal(heap, picture, 0, ObjArg(&index));
  }
  if (const int32 text = FindPart(heap, ring, kPartMultiLabel, 0); text && HoldsRecord(heap, text, sizeof(PanelPart))) {
    uInt32 &flags = Rec(heap, text)->flags;
    if (unmatched) {
      flags |= kRingTextUnmatched | kPartStaleDisplay;
    } else if (flags & kRingTextUnmatched) {
      flags = (flags & ~kRingTextUnmatched) | kPartStaleDisplay;
    }
    result |= oDisplayVal(heap, text, 0, ObjArg(&index));
  }
  result |= PartDisplayVal(heap, ring, kPartNumericText, reinterpret_cast<const void *>(oldData), fresh);
  return result;
}
