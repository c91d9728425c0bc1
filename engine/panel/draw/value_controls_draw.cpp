// The Draw of the controls that show one value: numerics and colour
// boxes, rings, time stamps, strings, combo boxes and I/O names, paths and
// colour ramps, refnums and variants. Each walks its parts from last to first
// and gives each part the data its part id calls for: the value itself, the
// pressed state of an arrow, the range state, the item a ring's value names,
// the text a string's value shows; then the closing step dims a greyed control.
#include <cstdio>
#include <cstring>

#include "data/arrays/panel_data_pointers.h"
#include "data/type_heap/type_heap.h"
#include "data/variants/variant_internal.h"
#include "manager/format/format_internal.h"
#include "panel/draw/panel_draw_internal.h"
#include "zr/color_ramp.h"
#include "zr/control_looks.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/memory.h"
#include "zr/numeric.h"
#include "zr/om_id.h"
#include "zr/panel_blink.h"
#include "zr/panel_core.h"
#include "zr/panel_methods.h"
#include "zr/panel_rings.h"
#include "zr/panel_text.h"
#include "zr/panel_value_draw.h"
#include "zr/path.h"
#include "zr/ref_objects.h"
#include "zr/server.h"
#include "zr/window_port.h"

using namespace panelobj;
using namespace paneldraw;

namespace {

constexpr int16 kPartColourSwatch = 41;
constexpr int16 kPathShownText = 11;
constexpr int16 kPartIndicatorLook = 43;
constexpr int16 kPartDropButton = 79;
constexpr int16 kPartComboList = 8004;
constexpr int16 kPartComboValue = 8005;
constexpr uInt32 kTextNotAmongItems = 0x8000000;
// The draw state in which an I/O-name control dims its browse button and
// its name, and the option bit of its text part's data that asks for no
// check of the name.
constexpr int32 kDrawIONameDimmed = 68;
constexpr uInt8 kTagTextUnchecked = 0x10;

// 1 when the part is the one the mouse tracking pressed (the object being
// drawn names this heap and part).
int32 PressedData(ObjHeap heap, int32 part) {
  ObjHeap pressedHeap = nullptr;
  int32 pressed = 0;
  SwapDrawObj(nullptr, 0, &pressedHeap, &pressed, 0);
  return pressedHeap == heap && pressed == part ? 1 : 0;
}

const TypeDesc *ValueType(ObjHeap heap, int32 control) {
  return FindTypeIDTD(heap, PanelRecord<PanelDDO>(heap, control)->typeId, 0);
}
int32 ValueCode(ObjHeap heap, int32 control) {
  const TypeDesc *type = ValueType(heap, control);
  return type ? TDCode(TDPSkipNames(type)) : 0;
}
bool IsNumericCode(int32 code) { return code >= 1 && code <= 0x1E && NumTypeClass(code) != kNumClassNone; }

// Item indexes go only to parts that show one of a list (multi-labels and
// multi-pictures), values only to numeric texts: a part of another class
// (from a stored VI) would read the data as something else.
const void *IndexFor(ObjHeap heap, int32 part, const uInt16 *index) {
  return ObjIsKindOf(heap, part, kClassMultiLabel) || ObjIsKindOf(heap, part, kClassMultiCosmetic) ||
                 ObjIsKindOf(heap, part, kClassBigMultiCosmetic)
             ? index
             : nullptr;
}
const void *ValueFor(ObjHeap heap, int32 part, const void *value) {
  return ObjIsKindOf(heap, part, kClassNumericLabel) ? value : nullptr;
}

// The display radix of a numeric: the index its radix label (part 15)
// shows, from the family of its text's display format.
uInt16 RadixIndex(ObjHeap heap, int32 control) {
  const int32 text = FindPart(heap, control, kPartNumericText, 0);
  if (!text || !HoldsRecord(heap, text, sizeof(PanelNumericLabel))) return 0;
  const UHandle format = PanelRecord<PanelNumericLabel>(heap, text)->format;
  const int32 length = LiveStringLength(reinterpret_cast<LStrHandle>(format));
  if (length <= 0) return 0;
  switch (KCode((**reinterpret_cast<LStrHandle>(format)).str, length).Family()) {
    case kKFamilyHex: return 1;
    case kKFamilyOctal: return 2;
    case kKFamilyBinary: return 3;
    case kKFamilySI: return 4;
    default: return 0;
  }
}

// The colour box's swatch takes the value as its colours: the
// transparent colour is painted white with its mark.
void ColourSwatch(ObjHeap heap, int32 control, int32 part, const void *data) {
  if (!HoldsRecord(heap, part, sizeof(PanelCosmetic))) return;
  PanelCosmetic *swatch = PanelRecord<PanelCosmetic>(heap, part);
  if (!data) {
    swatch->colors[0] = swatch->colors[1] = 0;
    return;
  }
  const int32 code = ValueCode(heap, control);
  uInt32 colour = 0;
  if (IsNumericCode(code)) ConvertNum(code, data, TypeCode::U32, &colour);
  if (colour == kTransparentColour) {
    const Rect bounds = swatch->part.bounds;
    DSelectNormPen(0xFFFFFF, 0xFFFFFF);
    DPaintRect(&bounds);
    TransparentColorMark(&bounds, 1);
    swatch->colors[0] = swatch->colors[1] = kTransparentColour;
    return;
  }
  swatch->colors[0] = swatch->colors[1] = DValidColor(colour, nullptr, kDNoColor);
}

// The Numeric, Color Box and Time Stamp walk: pressed arrows (2 to
// lastArrow), the value (10), the radix (15), the range state (20) and the
// swatch (41).
void DrawNumericParts(ObjHeap heap, int32 control, const void *data, int32 state, int16 lastArrow) {
  int32 list = 0;
  const int32 count = DrawListCount(heap, list = PanelRecord<PanelGrouper>(heap, control)->parts, control);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || Hidden(heap, part)) continue;
    const int16 id = Rec(heap, part)->partId;
    int32 pressed = 0, range = 0;
    uInt16 radix = 0;
    const void *partData = nullptr;
    if (id >= 2 && id <= lastArrow) {
      pressed = PressedData(heap, part);
      partData = &pressed;
    } else if (id == kPartNumericText) {
      partData = ValueFor(heap, part, data);
    } else if (id == kPartRadixLabel) {
      radix = RadixIndex(heap, control);
      partData = IndexFor(heap, part, &radix);
    } else if (id == kPartRangeState) {
      range = CheckObjRange(heap, control);
      partData = &range;
    } else if (id == kPartColourSwatch) {
      ColourSwatch(heap, control, part, data);
    }
    DrawPartWithState(heap, control, partData, part, id, state, 1);
  }
}

// The multi-label item count of a ring's text part (0 when none).
int32 RingTextItemCount(ObjHeap heap, int32 text) {
  if (!text || !HoldsRecord(heap, text, sizeof(PanelMultiLabel))) return 0;
  const int32 count = MultiLabelItemCount(PanelRecord<PanelMultiLabel>(heap, text)->items);
  return count < 0 ? 0 : count;
}

bool IsSignedIntegerCode(int32 code) { return code >= TypeCode::I8 && code <= TypeCode::I64; }

}  // namespace

int32 RingItemIndex(ObjHeap heap, int32 ring, const void *value, bool *unmatched) {
  *unmatched = false;
  const int32 code = ValueCode(heap, ring);
  int32 index = 0;
  const int32 zero[4] = {0, 0, 0, 0};  // room for any numeric value of 0
  const void *shown = value ? value : zero;
  const int32 found = RingFindValue(heap, ring, shown);
  if (found == -2) {
    *unmatched = true;
  } else if (found >= 0) {
    index = found;
  } else {
    // Without item values the value is the index; enumerations and unit
    // values convert as their base type.
    if (IsNumericCode(code)) ConvertNum(code & ~0x10, shown, TypeCode::I32, &index);
    const bool takesAny =
        FindPart(heap, ring, kPartRingPicture, 0) != 0 || (code >= TypeCode::EB && code <= TypeCode::EL);
    const int32 items = RingTextItemCount(heap, FindPart(heap, ring, kPartMultiLabel, 0));
    if (!takesAny && (index < 0 || index >= items)) *unmatched = true;
  }
  if (*unmatched) index = 0;
  if (IsSignedIntegerCode(code)) return index < 0 ? 0 : index > 0xFFFF ? 0xFFFF : index;
  return index < 0 || index > 0xFFFF ? 0xFFFF : index;
}

int32 RingItemDisabled(ObjHeap heap, int32 ring, int32 item) {
  const UPtr priv = RingPrivateData(heap, ring);
  if (!priv) {
    DWarn("RingItemDisabled: no ring private data");
    return 0;
  }
  UHandle flags;
  std::memcpy(&flags, priv, sizeof flags);
  if (!flags || !DSIsHandle(flags) || DSGetHandleSize(flags) < 4) return 0;
  int32 count;
  std::memcpy(&count, *flags, 4);
  const int32 room = (DSGetHandleSize(flags) - 4) / 4;
  if (count > room) count = room;  // the list comes from a stored VI
  if (count <= 0) return 0;
  if (item < 0) item = 0;
  if (item >= count) item = count - 1;
  int32 word;
  std::memcpy(&word, *flags + 4 + 4 * item, 4);
  return word & 1;
}

namespace {
// The Draw of a numeric or a time stamp: the same steps around their
// parts; a time stamp does not blink and its pressed arrows go to part 3
// where a numeric's go to part 5.
int32 DrawNumericControl(ObjHeap heap, int32 control, ObjArg data, ObjArg stateArg, bool numeric) {
  ControlDrawScope scope(heap, control, sizeof(PanelDDO), stateArg, numeric);
  if (!scope.Begun()) return 0;
  int32 &state = scope.state;
  DrawNumericParts(heap, control, DataArg(data), state, numeric ? 5 : 3);
  DDOCloseDraw(heap, control, state, false);
  return 0;
}
}  // namespace

namespace paneldraw {

void DimPartInside(ObjHeap heap, int32 control, int32 part, DColor fallback) {
  Rect inside = Rec(heap, part)->bounds;
  inside = Rect{int16(inside.top + 1), int16(inside.left + 1), int16(inside.bottom - 1), int16(inside.right - 1)};
  DColor colour = HoldsRecord(heap, part, sizeof(PanelCosmetic)) ? PanelRecord<PanelCosmetic>(heap, part)->colors[1]
                                                                 : kTransparentColour;
  if (colour == kTransparentColour) colour = control ? GetBackgroundColor(heap, control, fallback, nullptr) : fallback;
  DGrayOutRect(&inside, colour);
}

}  // namespace paneldraw

int32 NumMethDraw(ObjHeap heap, int32 control, ObjArg data, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  return DrawNumericControl(heap, control, data, stateArg, true);
}

int32 TimeStampMethDraw(ObjHeap heap, int32 control, ObjArg data, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  return DrawNumericControl(heap, control, data, stateArg, false);
}

int32 RingMethDraw(ObjHeap heap, int32 ring, ObjArg dataArg, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, ring, sizeof(PanelRing), stateArg, true);
  if (!scope.Begun()) return 0;
  int32 &state = scope.state;
  const void *data = DataArg(dataArg);
  bool unmatched = false;
  const uInt16 index = uInt16(RingItemIndex(heap, ring, data, &unmatched));
  const int32 zero[4] = {0, 0, 0, 0};
  Rect content{0, 0, 0, 0};
  int32 list = 0;
  const int32 count = DrawListCount(heap, list = PanelRecord<PanelGrouper>(heap, ring)->parts, ring);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || Hidden(heap, part)) continue;
    PanelPart *p = Rec(heap, part);
    const int16 id = p->partId;
    int32 pressed = 0, range = 0;
    if (id >= 2 && id <= 5) {
      pressed = PressedData(heap, part);
      DrawPartWithState(heap, ring, &pressed, part, id, state, 1);
    } else if (id == kPartNumericText) {
      DrawPartWithState(heap, ring, ValueFor(heap, part, data ? data : zero), part, id, state, 1);
    } else if (id == kPartMultiLabel) {
      if (unmatched) {
        p->flags |= kRingTextUnmatched | kPartStaleDisplay;
      } else if (p->flags & kRingTextUnmatched) {
        p->flags = (p->flags & ~kRingTextUnmatched) | kPartStaleDisplay;
      }
      DrawPartWithState(heap, ring, IndexFor(heap, part, &index), part, id, state, 1);
      if (RingItemDisabled(heap, ring, index)) DimPartInside(heap, ring, part, kRingDimDefault);
    } else if (id == kPartRingPicture) {
      WClipState saved;
      const bool clip = content.bottom > content.top + 2 && content.right > content.left + 2;
      if (clip) {
        const Rect inside{int16(content.top + 1), int16(content.left + 1), int16(content.bottom - 1),
                          int16(content.right - 1)};
        WLimitClip(&inside, &saved);
      }
      DrawPartWithState(heap, ring, IndexFor(heap, part, &index), part, id, state, 1);
      if (clip) WRestoreClip(&saved);
      if (RingItemDisabled(heap, ring, index)) DimPartInside(heap, ring, part, kRingDimDefault);
    } else if (id == kPartRangeState) {
      range = CheckObjRange(heap, ring);
      DrawPartWithState(heap, ring, &range, part, id, state, 1);
    } else {
      if (id == kPartContent) content = p->bounds;
      DrawPartWithState(heap, ring, nullptr, part, id, state, 1);
    }
  }
  DDOCloseDraw(heap, ring, state, false);
  return 0;
}

namespace paneldraw {

LStrHandle ComboDisplayText(ObjHeap heap, int32 control, LStrHandle string, bool *amongItems, int32 *item) {
  *amongItems = true;
  if (item) *item = -1;
  if (!ObjIsKindOf(heap, control, kClassComboBox)) return nullptr;
  UPtr record = nullptr;
  const int32 found = ComboFindItem(heap, control, string, &record);
  if (item) *item = found;
  if (found == -2) *amongItems = false;
  if (found < 0 || !record) return nullptr;
  LStrHandle text;
  std::memcpy(&text, record, sizeof text);
  return LiveStringLength(text) >= 0 ? text : nullptr;
}

bool TagNameUnchecked(ObjHeap heap, int32 text) {
  const auto *options = reinterpret_cast<const uInt8 *>(intptr_t(text ? oDataPtr(heap, text, 0, 2, 0) : 0));
  return options && (options[0] & kTagTextUnchecked);
}

}  // namespace paneldraw

namespace {

// The String walk, shared by the Combo Box and the I/O name.
void DrawStringParts(ObjHeap heap, int32 control, const void *data, int32 state) {
  LStrHandle string = nullptr;
  if (data) std::memcpy(&string, data, sizeof string);
  bool among = true;
  const LStrHandle display = ComboDisplayText(heap, control, string, &among, nullptr);
  const LStrHandle shown = display ? display : string;
  const int32 indicator = int32(Rec(heap, control)->flags & kPartIndicator);
  const UPtr comboPriv = ObjIsKindOf(heap, control, kClassComboBox) ? ComboPrivateData(heap, control) : nullptr;
  int32 list = 0;
  const int32 count = DrawListCount(heap, list = PanelRecord<PanelGrouper>(heap, control)->parts, control);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || Hidden(heap, part)) continue;
    PanelPart *p = Rec(heap, part);
    const void *partData = nullptr;
    switch (p->partId) {
      case kPartStringText:
        if (!among && (p->flags & kPartTextLocked))
          p->flags |= kTextNotAmongItems;
        else
          p->flags &= ~kTextNotAmongItems;
        partData = data ? &shown : nullptr;  // without a value the text keeps its own
        break;
      case kPartIndicatorLook: partData = &indicator; break;
      case kPartComboList: partData = comboPriv; break;
      case kPartComboValue: partData = data; break;
      default: break;
    }
    DrawPartWithState(heap, control, partData, part, p->partId, state, 1);
  }
}

// Whether the combo box has no items: no item values and an empty list
// part.
bool ComboListEmpty(ObjHeap heap, int32 control) {
  return RingItemCount(heap, control) == 0 && ComboListCount(heap, control) <= 0;
}

void DimEveryPart(ObjHeap heap, int32 control, int16 partId) {
  const int32 list = PanelRecord<PanelGrouper>(heap, control)->parts;
  const int32 count = DrawListCount(heap, list, control);
  for (int32 i = 0; i < count; ++i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (part && !Hidden(heap, part) && Rec(heap, part)->partId == partId)
      DimPartInside(heap, control, part, kDefaultDimColour);
  }
}

bool EveryPartHidden(ObjHeap heap, int32 control, int16 partId) {
  const int32 list = PanelRecord<PanelGrouper>(heap, control)->parts;
  const int32 count = DrawListCount(heap, list, control);
  for (int32 i = 0; i < count; ++i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (part && Rec(heap, part)->partId == partId && !Hidden(heap, part)) return false;
  }
  return true;
}

}  // namespace

int32 StringMethDraw(ObjHeap heap, int32 control, ObjArg data, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, control, sizeof(PanelDDO), stateArg, true);
  if (!scope.Begun()) return 0;
  int32 &state = scope.state;
  DrawStringParts(heap, control, DataArg(data), state);
  DDOCloseDraw(heap, control, state, false);
  return 0;
}

int32 ComboBoxMethDraw(ObjHeap heap, int32 control, ObjArg data, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, control, sizeof(PanelComboBox), stateArg, true);
  if (!scope.Begun()) return 0;
  int32 &state = scope.state;
  DrawStringParts(heap, control, DataArg(data), state);
  if (ComboListEmpty(heap, control)) DimEveryPart(heap, control, kPartDropButton);
  DDOCloseDraw(heap, control, state, false);
  return 0;
}

int32 TagMethDraw(ObjHeap heap, int32 control, ObjArg data, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, control, sizeof(PanelDDO), stateArg, true);
  if (!scope.Begun()) return 0;
  int32 &state = scope.state;
  DrawStringParts(heap, control, DataArg(data), state);
  // The browse button is dimmed in the dimming state and while the list
  // of names is empty; the name, unless its text part asks for no check
  // or (outside the dimming state) it names a known resource.
  const bool dimming = state == kDrawIONameDimmed;
  if (!EveryPartHidden(heap, control, kPartDropButton) && (dimming || TagListViewCount(heap, control) == 0))
    DimEveryPart(heap, control, kPartDropButton);
  const int32 text = FindPart(heap, control, kPartStringText, 0);
  const bool unchecked = TagNameUnchecked(heap, text);
  if (!unchecked && (dimming || !TagCheckTypedName(heap, control, text))) DimEveryPart(heap, control, kPartStringText);
  DDOCloseDraw(heap, control, state, false);
  return 0;
}

int32 PathMethDraw(ObjHeap heap, int32 control, ObjArg dataArg, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, control, sizeof(PanelDDO), stateArg, true);
  if (!scope.Begun()) return 0;
  int32 &state = scope.state;
  Path path = nullptr;
  if (dataArg) std::memcpy(&path, DataArg(dataArg), sizeof path);
  LStrHandle text = nullptr;
  const MgErr err = path ? FPathToAZString(path, &text) : MgErr(1);
  if (err != kErrNone) {
    (void)AZDisposeHandle(reinterpret_cast<UHandle>(text));
    char failed[24];
    const int n = std::snprintf(failed, sizeof failed, "?%ld", long(err));
    text = reinterpret_cast<LStrHandle>(AZNewHandle(size_t(4 + n)));
    if (text) {
      (**text).cnt = n;
      std::memcpy((**text).str, failed, size_t(n));
    }
  }
  const int32 indicator = int32(Rec(heap, control)->flags & kPartIndicator);
  const bool notAPath = dataArg && (!path || !FIsAPath(path));
  int32 list = 0;
  const int32 count = DrawListCount(heap, list = PanelRecord<PanelGrouper>(heap, control)->parts, control);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || Hidden(heap, part)) continue;
    const int16 id = Rec(heap, part)->partId;
    if (id == kPathShownText) {
      // Without a value the text keeps its own.
      DrawPartWithState(heap, control, dataArg ? &text : nullptr, part, id, state, 1);
    } else if (id == kPartIndicatorLook) {
      DrawPartWithState(heap, control, &indicator, part, id, state, 1);
      if (notAPath) {
        // Not a path: a diagonal line across the part, rising to the right.
        const Rect b = Rec(heap, part)->bounds;
        const int32 h = b.bottom - b.top, w = b.right - b.left;
        const int32 m = (((h < w ? h : w) >> 1) + 1) >> 1;
        const DColor colour =
            HoldsRecord(heap, part, sizeof(PanelCosmetic)) ? PanelRecord<PanelCosmetic>(heap, part)->colors[0] : 0;
        DSelectNormPen(colour, 0);
        DMoveTo(b.left, b.bottom - m - 1);
        DLineTo(b.right - 1, b.top + m);
      }
    } else {
      DrawPartWithState(heap, control, nullptr, part, id, state, 1);
    }
  }
  (void)AZDisposeHandle(reinterpret_cast<UHandle>(text));
  DDOCloseDraw(heap, control, state, false);
  return 0;
}

int32 ColorRampMethDraw(ObjHeap heap, int32 control, ObjArg dataArg, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, control, sizeof(PanelDDO), stateArg, true);
  if (!scope.Begun()) return 0;
  int32 &state = scope.state;
  const void *data = DataArg(dataArg);
  const int32 zero[4] = {0, 0, 0, 0};
  const int32 code = ValueCode(heap, control);
  double value = 0;
  if (data && IsNumericCode(code)) ConvertNum(code, data, TypeCode::DBL, &value);
  const int32 scale = FindPart(heap, control, kPartSlideScale, 0);
  int32 list = 0;
  const int32 count = DrawListCount(heap, list = PanelRecord<PanelGrouper>(heap, control)->parts, control);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || Hidden(heap, part)) continue;
    const int16 id = Rec(heap, part)->partId;
    if (id == kPartNumericText) {
      DrawPartWithState(heap, control, ValueFor(heap, part, data ? data : zero), part, id, state, 1);
    } else if (id == kPartColourSwatch) {
      if (!WNeedsDraw(&Rec(heap, part)->bounds)) continue;
      if (HoldsRecord(heap, part, sizeof(PanelCosmetic)))
        PanelRecord<PanelCosmetic>(heap, part)->colors[1] = RampColorAt(heap, scale, value);
      DrawPartWithState(heap, control, nullptr, part, id, state, 1);
    } else {
      DrawPartWithState(heap, control, nullptr, part, id, state, 1);
    }
  }
  DDOCloseDraw(heap, control, kDrawNormal, false);
  return 0;
}

namespace {

constexpr int16 kPartRefNumName = 8017;  // the text that shows the referenced name
constexpr int32 kStrictRefNumImage = 7029;

// The object type of a VI-server object reference (a refnum of kind 8),
// and whether it is strictly typed (a type that names panel objects and a
// carried type with a non-zero code word); 0 for every other type.
uInt16 ServerObjectType(const TypeDesc *type, bool *strict) {
  *strict = false;
  if (!type || TDCode(TDPSkipNames(type)) != TypeCode::Refnum) return 0;
  const uInt8 *id = RefnumTDOMId(type);
  if (!id || OMIdKind(id) != kRefKindObject) return 0;
  const uInt16 objectType = TDGetU16(id, 2);
  const TypeDesc *carried = id + 4;
  *strict = ZRObjTypeFlag(objectType) && TDGetU16(carried, 2) != 0;
  return objectType;
}

// The refnum body (part 83) of an object reference shows the image of its
// object type, and a strictly typed one the strict-type mark over it.
void DrawRefNumBody(const TypeDesc *type, const Rect &bounds) {
  bool strict = false;
  const uInt16 objectType = ServerObjectType(type, &strict);
  if (!objectType) return;
  ZRObjTypeEntry *entry = ZRObjTypeLookup(objectType);
  if (!entry) {
    DPrintf("StdRefNumMeth::Draw: ZRObjRef: unknown ZRObjType=0x%lx???", long(objectType));
    return;
  }
  if (const ImageID image = ZRObjTypeImage(entry)) (void)IDraw(image, nullptr, &bounds, 0, 0xFFFFFF, 0, 0xFFFFFF);
  if (!strict) return;
  if (const ImageID mark = CtrlImageFromIndex(kStrictRefNumImage))
    (void)IDraw(mark, nullptr, &bounds, 0, 0xFFFFFF, 0, 0xFFFFFF);
}

}  // namespace

int32 StdRefNumMethDraw(ObjHeap heap, int32 control, ObjArg dataArg, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, control, sizeof(PanelRefNum), stateArg, true);
  if (!scope.Begun()) return 0;
  int32 &state = scope.state;
  if (state == 0) state = kDrawNormal;
  const void *data = DataArg(dataArg);
  uInt32 refnum = 0;
  if (data) std::memcpy(&refnum, data, sizeof refnum);
  // The name of the referenced object; a refnum the registry does not hold
  // has none.
  LStrHandle name = nullptr;
  if (refnum && RefObjGetName(&name, reinterpret_cast<const void *>(uintptr_t(refnum)), -1) != kErrNone) {
    (void)DSDisposeHandle(reinterpret_cast<UHandle>(name));
    name = nullptr;
  }
  const int32 zero = 0;
  const void *nameData = !refnum ? static_cast<const void *>(&zero) : LiveStringLength(name) > 0 ? &name : nullptr;
  const TypeDesc *type = ValueType(heap, control);
  int32 list = 0;
  const int32 count = DrawListCount(heap, list = PanelRecord<PanelGrouper>(heap, control)->parts, control);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || Hidden(heap, part)) continue;
    const int16 id = Rec(heap, part)->partId;
    DrawPartWithState(heap, control, id == kPartRefNumName ? nameData : nullptr, part, id, state, 1);
    if (id == kPartContent) {
      // The element showing the refnum's class data, inside the content.
      const int32 element = PanelRecord<PanelRefNum>(heap, control)->element;
      if (element && HoldsRecord(heap, element, sizeof(PanelPart)) && !Hidden(heap, element)) {
        WClipState saved;
        WLimitClip(&Rec(heap, part)->bounds, &saved);
        DrawObject(heap, element, nullptr, 0, kDrawNormal);
        WRestoreClip(&saved);
      }
    } else if (id == kPartRefNumBody) {
      DrawRefNumBody(type, Rec(heap, part)->bounds);
    }
  }
  (void)DSDisposeHandle(reinterpret_cast<UHandle>(name));
  DDOCloseDraw(heap, control, state, false);
  return 0;
}

int32 ZrVariantMethDraw(ObjHeap heap, int32 control, ObjArg dataArg, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, control, sizeof(PanelDDO), stateArg, false);
  if (!scope.Begun()) return 0;
  int32 &state = scope.state;
  const void *data = DataArg(dataArg);
  // The variant as text in the control's display mode (flag bits 16-17).
  LStrHandle text = nullptr;
  if (data) {
    const ZrVariant *variant = nullptr;
    std::memcpy(&variant, data, sizeof variant);
    text = ZrVariantText(variant, int32((Rec(heap, control)->flags >> 16) & 3));
  }
  const int32 zero = 0;
  const void *textData = text ? static_cast<const void *>(&text) : &zero;
  int32 list = 0;
  const int32 count = DrawListCount(heap, list = PanelRecord<PanelGrouper>(heap, control)->parts, control);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || Hidden(heap, part)) continue;
    const int16 id = Rec(heap, part)->partId;
    DrawPartWithState(heap, control, id == kPartStringText ? textData : nullptr, part, id, state, 1);
  }
  (void)AZDisposeHandle(reinterpret_cast<UHandle>(text));
  DDOCloseDraw(heap, control, state, false);
  return 0;
}
