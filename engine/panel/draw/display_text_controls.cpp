// Showing new values in the controls whose value ends up as a text: combo
// boxes (the display text of the item carrying the string, or the string
// itself), I/O names (the name, greyed while it names no known resource),
// refnums (the name of the referenced object in part 8017) and variants
// (the variant printed as text).
//
// Each takes the common steps first. A text that is greyed after it is
// drawn is drawn afresh each time (marked stale), never greyed again over
// its old greying; a text drawn only by the window update is greyed by
// the control's Draw then.
#include <cstring>

#include "data/variants/variant_internal.h"
#include "panel/draw/display_internal.h"
#include "zr/control_looks.h"
#include "zr/draw.h"
#include "zr/memory.h"
#include "zr/panel_rings.h"
#include "zr/ref_objects.h"

using namespace panelobj;
using namespace paneldraw;
using namespace paneldisplay;

namespace {

constexpr int16 kPartComboListIndex = 8004;
constexpr int16 kPartComboValueText = 8005;
constexpr int16 kPartRefNumNameText = 8017;
constexpr uInt32 kComboTextUnmatched = 0x8000000;
constexpr int32 kVariantModeShift = 16;
constexpr uInt32 kVariantModeBits = 3;

const void *ValueArg(ObjArg a) { return reinterpret_cast<const void *>(a); }

LStrHandle StringAt(const void *data) {
  LStrHandle s = nullptr;
  if (data) std::memcpy(&s, data, sizeof s);
  return s;
}

// Hands a value to a text part, which shows it whatever it shows now when
// no old value is known (or it is to be greyed afresh).
int32 TextPartShows(ObjHeap heap, int32 part, const void *value, bool afresh) {
  if (afresh) Rec(heap, part)->flags |= kPartStaleDisplay;
  return oDisplayVal(heap, part, 0, ObjArg(value));
}

// The name of the object a refnum refers to, null for refnum 0 or one the
// registry does not hold. The caller disposes of it.
LStrHandle RefNumName(const void *data) {
  uInt32 refnum = 0;
  std::memcpy(&refnum, data, sizeof refnum);
  if (!refnum) return nullptr;
  LStrHandle name = nullptr;
  if (RefObjGetName(&name, reinterpret_cast<const void *>(uintptr_t(refnum)), -1) != kErrNone) {
    (void)DSDisposeHandle(reinterpret_cast<UHandle>(name));
    return nullptr;
  }
  return name;
}

}  // namespace

// A combo box shows the display text of the item that carries its string,
// else the string itself, in angle brackets when its text is locked; its
// list part (8004) gets the item's index (-1 for none) and its value part
// (8005) the string.
int32 StdComboBoxMethDisplayVal(ObjHeap heap, int32 combo, ObjArg oldData, ObjArg newData, ObjArg, ObjArg,
                                ObjArg) {
  int32 result = 0;
  if (!DisplayValBegins(heap, combo, ValueArg(oldData), ValueArg(newData), "StdComboBoxMeth", true, &result))
    return result;
  SwitchScope defer(&gDeferDisplayDraw, 0);
  const LStrHandle string = StringAt(ValueArg(newData));
  bool among = true;
  int32 item = -1;
  const LStrHandle display = ComboDisplayText(heap, combo, string, &among, &item);
  const LStrHandle shown = display ? display : string;
  if (const int32 text = FindKnownPart(heap, combo, kPartStringText, 0)) {
    uInt32 &flags = Rec(heap, text)->flags;
    if (!among && (flags & kPartTextLocked))
      flags |= kComboTextUnmatched;
    else
      flags &= ~kComboTextUnmatched;
    result |= TextPartShows(heap, text, &shown, !oldData);
  }
  const int32 index = item >= 0 ? item : -1;
  int32 oldIndex = -1;
  if (oldData) {
    bool oldAmong = true;
    (void)ComboDisplayText(heap, combo, StringAt(ValueArg(oldData)), &oldAmong, &oldIndex);
    if (oldIndex < 0) oldIndex = -1;
  }
  result |= PartDisplayVal(heap, combo, kPartComboListIndex, oldData ? &oldIndex : nullptr, &index);
  result |= PartDisplayVal(heap, combo, kPartComboValueText, ValueArg(oldData), ValueArg(newData));
  return result;
}

// An I/O name shows its text in part 11; unless that part asks for no
// check, or the text names a known resource of its kind, the text is
// greyed.
int32 StdTagMethDisplayVal(ObjHeap heap, int32 tag, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  int32 result = 0;
  if (!DisplayValBegins(heap, tag, ValueArg(oldData), ValueArg(newData), "StdTagMeth", true, &result)) return result;
  SwitchScope defer(&gDeferDisplayDraw, 0);
  const int32 text = FindKnownPart(heap, tag, kPartStringText, 0);
  if (!text) return 0;
  const bool greyed = !TagNameUnchecked(heap, text) && !TagCheckTypedName(heap, tag, text);
  const int32 shown = TextPartShows(heap, text, ValueArg(newData), !oldData || greyed);
  result |= shown;
  // The text is greyed in its background colour, 0xB3B3B3 when that is
  // transparent.
  if (greyed && !(shown & kDisplayInvalidated) && !Hidden(heap, text)) DimPartInside(heap, 0, text, kDefaultDimColour);
  return result;
}

// A refnum shows the name of the object it refers to in part 8017.
int32 StdRefNumMethDisplayVal(ObjHeap heap, int32 refnum, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  int32 result = 0;
  if (!DisplayValBegins(heap, refnum, ValueArg(oldData), ValueArg(newData), "StdRefNumMeth", true, &result))
    return result;
  SwitchScope defer(&gDeferDisplayDraw, 0);
  LStrHandle name = RefNumName(ValueArg(newData));
  LStrHandle oldName = oldData ? RefNumName(ValueArg(oldData)) : nullptr;
  result = PartDisplayVal(heap, refnum, kPartRefNumNameText, oldData ? &oldName : nullptr, &name);
  (void)DSDisposeHandle(reinterpret_cast<UHandle>(name));
  (void)DSDisposeHandle(reinterpret_cast<UHandle>(oldName));
  return result;
}

// A variant shows its printed text (in the display mode of the control's
// flag bits 16-17) in part 11, unless that part is hidden.
int32 StdZrVariantMethDisplayVal(ObjHeap heap, int32 control, ObjArg oldData, ObjArg newData, ObjArg, ObjArg,
                                 ObjArg) {
  int32 result = 0;
  if (!DisplayValBegins(heap, control, ValueArg(oldData), ValueArg(newData), "StdZrVariantMeth", true, &result))
    return result;
  const int32 text = FindKnownPart(heap, control, kPartStringText, 0);
  if (!text || Hidden(heap, text)) return 0;
  const ZrVariant *variant = nullptr;
  std::memcpy(&variant, ValueArg(newData), sizeof variant);
  const int32 mode = int32((Rec(heap, control)->flags >> kVariantModeShift) & kVariantModeBits);
  LStrHandle printed = ZrVariantText(variant, mode);
  if (!printed) return kDisplayIncomplete;
  SwitchScope defer(&gDeferDisplayDraw, 0);
  result = TextPartShows(heap, text, &printed, !oldData);
  (void)AZDisposeHandle(reinterpret_cast<UHandle>(printed));
  return result;
}
