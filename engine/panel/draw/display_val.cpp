// Showing new values: the common steps of every control's DisplayVal and
// the methods of the panel, its data controllers, the plain control and
// the controls that pass their value on to a part (numbers, strings,
// Booleans, colour boxes, slides, paths, type definitions) or to their
// elements (clusters and radio buttons).
//
// A control first tests that it can be seen (IsObjVisibleOnPanel), then
// that its value changed, then whether it may draw at all: a greyed
// control, or any control while gDeferDisplayDraw is set, only
// invalidates, so that its greying (or its container) is drawn again over
// it by the window update. Otherwise the value goes to the parts that show
// it, each of which makes the same tests for itself.
#include <cstring>

#include "data/arrays/panel_data_pointers.h"
#include "data/type_heap/type_heap.h"
#include "manager/memory/memory_inline.h"
#include "panel/draw/display_internal.h"
#include "zr/colors.h"
#include "zr/control_looks.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/memory.h"
#include "zr/numeric.h"
#include "zr/panel_core.h"
#include "zr/panel_methods.h"
#include "zr/panel_radio.h"
#include "zr/panel_text.h"
#include "zr/path.h"
#include "zr/slide_thumbs.h"
#include "zr/subpanel_heaps.h"
#include "zr/window_port.h"

using namespace panelobj;
using namespace paneldraw;

int32 gDeferDisplayDraw = 0;
int32 gInArrayElement = 0;
int32 gDlgSettingValue = 0;

namespace {

constexpr int32 kTransferHeaderBytes = 12;
constexpr int32 kPartColourArea = 41;
constexpr int32 kPartPathGlyph = 43;
constexpr int32 kPartBooleanExtraA = 86;
constexpr int32 kPartBooleanExtraB = 89;
constexpr uInt32 kTypeDefGreyedMarks = 0x10002;
constexpr uInt32 kRangeCheckBits = 0x1E0;
constexpr uInt32 kRangeStateBits = 0xC;

PanelDisplayReport gDisplayReport;

// The control SeenControlScope marks (none: a null heap).
ObjHeap gSeenHeap = nullptr;
int32 gSeenControl = 0;

// The innermost ComparedValueScope (none: null).
const ComparedValueScope *gCompared = nullptr;

const void *Ptr(ObjArg a) { return reinterpret_cast<const void *>(a); }

// The DDO's range-flags word, for a control record long enough; Known
// for a control already checked to be one of the heap's objects.
int16 *KnownRangeFlags(ObjHeap heap, int32 control) {
  return KnownHolds(heap, control, sizeof(PanelDDO)) && ObjIsKindOf(heap, control, kClassDataDisplayObject)
             ? &PanelRecord<PanelDDO>(heap, control)->rangeFlags
             : nullptr;
}
int16 *RangeFlags(ObjHeap heap, int32 control) {
  return HoldsRecord(heap, control, kOwnedRecord) ? KnownRangeFlags(heap, control) : nullptr;
}
void SetFlagsPassDown(int16 *f, bool on) {
  if (f) *f = int16(on ? (*f | kRangePassDown) : (*f & ~kRangePassDown));
}
void SetPassDown(ObjHeap heap, int32 control, bool on) { SetFlagsPassDown(RangeFlags(heap, control), on); }
bool PassDown(ObjHeap heap, int32 control) {
  const int16 *f = RangeFlags(heap, control);
  return f && (*f & kRangePassDown);
}

// Walks the owners for IsObjVisibleOnPanel: 0 at a hidden owner or an
// unselected tab page.
Bool32 OwnersVisible(ObjHeap heap, int32 object) {
  const int32 bound = ChainBound(heap);
  int32 below = object;
  for (int32 steps = 0; steps <= bound; ++steps) {
    const int32 owner = PanelRecord<PanelPart>(heap, below)->owner;
    if (owner == 0) return 1;
    if (!HoldsRecord(heap, owner, kOwnedRecord)) {
      ReportBadOwner("IsObjVisibleOnPanel", below, owner);
      return 1;
    }
    if (!ObjIsKindOf(heap, owner, kClassPage)) {
      if (PanelRecord<PanelPart>(heap, owner)->flags & kPartHidden) return 0;
      below = owner;
      continue;
    }
    // A page: visible while it is its tab control's selected page.
    const int32 tab = PanelRecord<PanelPage>(heap, owner)->owner;
    if (tab == 0 || !HoldsRecord(heap, tab, sizeof(PanelTabControl)) || !ObjIsKindOf(heap, tab, kClassTabControl))
      return 1;
    int32 controller = PanelRecord<PanelPart>(heap, tab)->owner;
    if (HoldsRecord(heap, controller, kOwnedRecord) && ObjIsKindOf(heap, controller, kClassTypeDefinition))
      controller = PanelRecord<PanelPart>(heap, controller)->owner;
    if (!HoldsRecord(heap, controller, sizeof(PanelFPDCO)) ||
        !ObjIsKindOf(heap, controller, kClassFrontPanelDataController)) {
      DWarn("Typedefs owner should be an fpdco!");
      return 1;
    }
    if (PanelRecord<PanelFPDCO>(heap, controller)->place.dsOffset == 0) return 1;
    const auto *value = reinterpret_cast<const int32 *>(intptr_t(oDataPtr(heap, controller, tab, 0, 0)));
    if (!value) return 1;
    int32 page;
    std::memcpy(&page, value, sizeof page);
    const int32 pages = PanelRecord<PanelTabControl>(heap, tab)->pages;
    const int32 count = ListCount(heap, pages);
    if (page < 0 || page >= count || ListEntry(heap, pages, page) != owner) return 0;
    if (PanelRecord<PanelPart>(heap, tab)->flags & kPartHidden) return 0;
    below = controller;
  }
  ReportChainLoop("IsObjVisibleOnPanel", object);
  return 1;
}

// The element data of a cluster value and of the old one.
struct ElementValues {
  const void *oldData;
  const void *newData;
};
ElementValues ClusterElementValues(ObjHeap heap, int32 cluster, const void *oldData, const void *newData, int32 k) {
  ElementValues v{nullptr, nullptr};
  v.newData = newData ? ElemDataPtr(heap, cluster, UPtr(newData), k, nullptr) : nullptr;
  v.oldData = oldData ? ElemDataPtr(heap, cluster, UPtr(oldData), k, nullptr) : nullptr;
  return v;
}

// Shows the elements of a cluster-like control, each with the control's
// pass-down bit, clipped to its part 28: the OR of their results, 0x80
// kept only when the cluster refitted.
int32 ShowClusterElements(ObjHeap heap, int32 cluster, const void *oldData, const void *newData,
                          const void *(*elementNew)(ObjHeap, int32, int32, const void *, void *),
                          const void *(*elementOld)(ObjHeap, int32, int32, const void *, void *), void *scratch) {
  const int32 frame = FindPart(heap, cluster, kPartContent, 0);
  if (!frame) return 0;
  WClipState clip{};
  const Rect inside = Rec(heap, frame)->bounds;
  WLimitClip(&inside, &clip);
  const bool passDown = PassDown(heap, cluster);
  const int32 list = PanelRecord<PanelCluster>(heap, cluster)->elements;
  const int32 count = DrawListCount(heap, list, cluster);
  int32 result = 0;
  for (int32 k = 0; k < count; ++k) {
    const int32 element = DrawListEntry(heap, list, k);
    if (!element) continue;
    const void *n = elementNew(heap, cluster, k, newData, scratch);
    const void *o = oldData ? elementOld(heap, cluster, k, oldData, scratch) : nullptr;
    SetPassDown(heap, element, passDown);
    result |= oDisplayVal(heap, element, ObjArg(o), ObjArg(n));
    SetPassDown(heap, element, false);
  }
  WRestoreClip(&clip);
  if (result & kDisplayResized) {
    result &= ~kDisplayResized;
    if (paneldisplay::ClusterRefit(heap, cluster)) result |= kDisplayResized;
  }
  return result;
}

const void *ClusterNew(ObjHeap heap, int32 cluster, int32 k, const void *data, void *) {
  return ClusterElementValues(heap, cluster, nullptr, data, k).newData;
}

// Radio buttons: element k is a Boolean, shown true when k is the
// selected button.
struct RadioScratch {
  int32 selectedNew;
  int32 selectedOld;
  uInt8 yes;
  uInt8 no;
};
const void *RadioNew(ObjHeap, int32, int32 k, const void *, void *s) {
  auto *r = static_cast<RadioScratch *>(s);
  return k == r->selectedNew ? &r->yes : &r->no;
}
const void *RadioOld(ObjHeap, int32, int32 k, const void *, void *s) {
  auto *r = static_cast<RadioScratch *>(s);
  return k == r->selectedOld ? &r->yes : &r->no;
}

}  // namespace

namespace paneldisplay {

SeenControlScope::SeenControlScope(ObjHeap heap, int32 control) : savedHeap_(gSeenHeap), savedControl_(gSeenControl) {
  gSeenHeap = heap;
  gSeenControl = control;
}
SeenControlScope::~SeenControlScope() {
  gSeenHeap = savedHeap_;
  gSeenControl = savedControl_;
}

bool IsSeenControl(ObjHeap heap, int32 control) { return heap == gSeenHeap && control == gSeenControl; }

ComparedValueScope::ComparedValueScope(ObjHeap heap, int32 control, const TypeDesc *type, const void *oldData,
                                       const void *newData)
    : outer_(gCompared), heap_(heap), control_(control), type_(type), oldData_(oldData), newData_(newData) {
  gCompared = this;
}
ComparedValueScope::~ComparedValueScope() { gCompared = outer_; }

bool ComparedAsDifferent(ObjHeap heap, int32 control, const void *oldData, const void *newData) {
  const ComparedValueScope *c = gCompared;
  return c && c->control_ && c->heap_ == heap && c->control_ == control && c->oldData_ == oldData &&
         c->newData_ == newData;
}

const TypeDesc *ShownValueType(ObjHeap heap, int32 control, const void *newData) {
  const ComparedValueScope *c = gCompared;
  if (c && c->control_ && c->heap_ == heap && c->control_ == control && c->newData_ == newData) return c->type_;
  return KnownControlValueType(heap, control);
}

void CountBadPlace() { ++gDisplayReport.badPlace; }
void CountCellWalkCut() { ++gDisplayReport.cellWalksCut; }

const TypeDesc *ControlValueType(ObjHeap heap, int32 control) {
  return HoldsRecord(heap, control, kOwnedRecord) ? KnownControlValueType(heap, control) : nullptr;
}

const TypeDesc *KnownControlValueType(ObjHeap heap, int32 control) {
  if (!KnownHolds(heap, control, sizeof(PanelDDO)) || !ObjIsKindOf(heap, control, kClassDataDisplayObject))
    return nullptr;
  return FindTypeIDTD(heap, PanelRecord<PanelDDO>(heap, control)->typeId, 0);
}

bool SameString(LStrHandle a, LStrHandle b) {
  const int32 la = LiveStringLength(a), lb = LiveStringLength(b);
  const int32 na = la < 0 ? 0 : la, nb = lb < 0 ? 0 : lb;
  if (na != nb) return false;
  return na == 0 || std::memcmp((**a).str, (**b).str, size_t(na)) == 0;
}

namespace {
int32 AnyHandleSize(UHandle h) { return h ? AnyZoneHandleSizeInline(h) : 0; }
}  // namespace

bool SameValue(const TypeDesc *type, const void *oldData, const void *newData) {
  if (!type || !oldData || !newData) return false;
  const TypeDesc *t = TDPSkipNames(const_cast<TypeDesc *>(type));
  const uInt8 code = TDCode(t);
  if (code == TypeCode::String || code == TypeCode::Path) {
    UHandle a, b;
    std::memcpy(&a, oldData, sizeof a);
    std::memcpy(&b, newData, sizeof b);
    if (code == TypeCode::String) return SameString(reinterpret_cast<LStrHandle>(a), reinterpret_cast<LStrHandle>(b));
    const int32 sa = AnyHandleSize(a), sb = AnyHandleSize(b);
    if (sa < 0 || sb < 0 || sa != sb) return false;
    return sa == 0 || std::memcmp(*a, *b, size_t(sa)) == 0;
  }
  const int32 size = DataSize(t);
  return size > 0 && std::memcmp(oldData, newData, size_t(size)) == 0;
}

int32 NoExecuteData(const char *methodSet) {
  ++gDisplayReport.noData;
  DWarn("%s::DisplayVal: no execute data", methodSet);
  return kDisplayIncomplete;
}

int32 NoExecuteDataSaying(const char *message) {
  ++gDisplayReport.noData;
  DWarn("%s", message);
  return kDisplayIncomplete;
}

int32 InvalObject(ObjHeap heap, int32 object, int32 kind) {
  (void)oInval(heap, object, kind);
  return kDisplayInvalidated;
}

bool DrawsByInvalidation(ObjHeap heap, int32 object) {
  return gDeferDisplayDraw || (Rec(heap, object)->flags & kPartInvalidateOnly);
}

bool DisplayValBegins(ObjHeap heap, int32 control, const void *oldData, const void *newData, const char *methodSet,
                      bool compare, int32 *result) {
  *result = 0;
  if (!newData) {
    *result = NoExecuteData(methodSet);
    return false;
  }
  // The control is the calling method's own object, which its dispatch
  // found: its length alone is checked.
  if (!KnownHolds(heap, control, sizeof(PanelPart)) || !VisibleOnPanel(heap, control)) return false;
  const bool stale = (Rec(heap, control)->flags & kPartStaleDisplay) != 0;
  if (compare && !stale && oldData && !ComparedAsDifferent(heap, control, oldData, newData) &&
      SameValue(KnownControlValueType(heap, control), oldData, newData))
    return false;
  Rec(heap, control)->flags &= ~kPartStaleDisplay;
  if ((Rec(heap, control)->flags & kPartGreyed) || gDeferDisplayDraw) {
    *result = InvalObject(heap, control, 1);
    return false;
  }
  return true;
}

int32 PartDisplayVal(ObjHeap heap, int32 control, int32 partId, const void *oldData, const void *newData) {
  // The control passed DisplayValBegins; FindPart checked the part it
  // answers.
  const int32 part = FindKnownPart(heap, control, partId, 0);
  if (!part) return 0;
  // Without an old value the part must show the value whatever it shows
  // now.
  if (!oldData) Rec(heap, part)->flags |= kPartStaleDisplay;
  return oDisplayVal(heap, part, ObjArg(oldData), ObjArg(newData));
}

bool ClusterRefit(ObjHeap heap, int32 cluster) {
  if (!HoldsRecord(heap, cluster, sizeof(PanelCluster))) return false;
  const int32 list = PanelRecord<PanelCluster>(heap, cluster)->elements;
  const int32 count = ListCount(heap, list);
  Rect all = Rec(heap, cluster)->bounds;
  for (int32 k = 0; k < count; ++k) {
    const int32 element = ListEntry(heap, list, k);
    if (!HoldsRecord(heap, element, sizeof(PanelPart))) continue;
    const Rect b = Rec(heap, element)->bounds;
    if (b.top < all.top) all.top = b.top;
    if (b.left < all.left) all.left = b.left;
    if (b.bottom > all.bottom) all.bottom = b.bottom;
    if (b.right > all.right) all.right = b.right;
  }
  const Rect before = Rec(heap, cluster)->bounds;
  Rec(heap, cluster)->bounds = all;
  if (const int32 frame = FindPart(heap, cluster, kPartContent, 0)) {
    Rect &f = Rec(heap, frame)->bounds;
    f.top = int16(f.top + all.top - before.top);
    f.left = int16(f.left + all.left - before.left);
    f.bottom = int16(f.bottom + all.bottom - before.bottom);
    f.right = int16(f.right + all.right - before.right);
  }
  return true;
}

}  // namespace paneldisplay

using namespace paneldisplay;

PanelDisplayReport PanelDisplayReportCounts(void) { return gDisplayReport; }
void ResetPanelDisplayReport(void) { gDisplayReport = {}; }

Bool32 IsObjVisibleOnPanel(ObjHeap heap, int32 object) {
  if (!heap || !HoldsRecord(heap, object, kOwnedRecord)) return 0;
  return VisibleOnPanel(heap, object);
}

Bool32 paneldisplay::VisibleOnPanel(ObjHeap heap, int32 object) {
  if (!KnownHolds(heap, object, kOwnedRecord)) return 0;
  if (PanelRecord<PanelPart>(heap, object)->flags & kPartHidden) return 0;
  // A part of the control just found visible (no page: a control) is seen
  // as the walk from it would find.
  if (IsSeenControl(heap, PanelRecord<PanelPart>(heap, object)->owner)) return 1;
  // A panel shown inside a subpanel control is seen only while its host
  // is.
  // Hosts nest at most as deep as panels are drawn; a loop of insertions
  // ends there.
  static int32 hostDepth = 0;
  int32 subpanel = 0;
  if (ObjHeap host = SubPanelHostOf(heap, &subpanel); host && host != heap && hostDepth < kMaxDrawDepth) {
    ++hostDepth;
    const Bool32 hostVisible = IsObjVisibleOnPanel(host, subpanel);
    --hostDepth;
    if (!hostVisible) return 0;
  }
  return OwnersVisible(heap, object);
}

// The panel: every data controller shows its operate data, in list order.
int32 SupCMethDisplayVal(ObjHeap heap, int32 panel, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  if (!HoldsRecord(heap, panel, sizeof(PanelFrontPanel))) return 0;
  const UHandle ds = PanelRecord<PanelFrontPanel>(heap, panel)->dataSpace;
  if (!ds || !*ds) {
    DWarn("SupCMeth::DisplayVal: Bad dataspace");
    return kDisplayIncomplete;
  }
  const int32 list = PanelRecord<PanelFrontPanel>(heap, panel)->cluster.elements;
  const int32 count = DrawListCount(heap, list, panel);
  int32 result = 0;
  for (int32 i = 0; i < count; ++i) {
    const int32 controller = DrawListEntry(heap, list, i);
    if (!controller || !ObjIsKindOf(heap, controller, kClassFrontPanelDataController) ||
        !HoldsRecord(heap, controller, sizeof(PanelFPDCO)))
      continue;
    const PanelFPDCO *c = PanelRecord<PanelFPDCO>(heap, controller);
    const TypeDesc *type = ControlValueType(heap, c->display);
    const int32 size = type ? DataSize(type) : 0;
    const int32 at = type ? AlignDatum(type, c->place.dsOffset + kTransferHeaderBytes) : 0;
    if (c->place.dsOffset <= 0 || size <= 0 || int64(at) + size > DSGetHandleSize(ds)) {
      CountBadPlace();
      DWarn("SupCMeth::DisplayVal: controller 0x%lx has no value in the data space", long(controller));
      continue;
    }
    result |= oDisplayVal(heap, controller, 0, ObjArg(*ds + at));
  }
  return result;
}

// A data controller hands the value to its control, the pass-down bit
// cleared before and after.
int32 FPDCOMethDisplayVal(ObjHeap heap, int32 controller, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  if (!KnownHolds(heap, controller, sizeof(PanelFPDCO))) return 0;
  const int32 control = PanelRecord<PanelFPDCO>(heap, controller)->display;
  // A control whose values the display has just compared was found then
  // as one of the heap's objects, long enough for a control.
  if (!ComparedAsDifferent(heap, control, Ptr(oldData), Ptr(newData)) &&
      !HoldsRecord(heap, control, sizeof(PanelPart))) {
    ReportNoControl(controller);
    return 0;
  }
  // The flags word is found again after the call: the heap may have moved.
  SetFlagsPassDown(KnownRangeFlags(heap, control), false);
  const int32 result = oDisplayVal(heap, control, oldData, newData);
  SetFlagsPassDown(KnownRangeFlags(heap, control), false);
  return result;
}

// A control of a class with no display of its own is drawn again whole
// with the new value (the slide updater's least form does the same).
int32 DDOMethDisplayVal(ObjHeap heap, int32 control, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  int32 result = 0;
  if (!DisplayValBegins(heap, control, Ptr(oldData), Ptr(newData), "DDOMeth", true, &result)) return result;
  if (DrawsByInvalidation(heap, control)) return InvalObject(heap, control, 1);
  (void)oDraw(heap, control, newData, 0, kDrawNormal);
  return 0;
}

int32 StdClustMethDisplayVal(ObjHeap heap, int32 cluster, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  if (!newData) return NoExecuteData("StdClustMeth");
  if (!HoldsRecord(heap, cluster, sizeof(PanelCluster)) || !IsObjVisibleOnPanel(heap, cluster)) return 0;
  SwitchScope defer(&gDeferDisplayDraw, gDeferDisplayDraw || (Rec(heap, cluster)->flags & kPartGreyed) ? 1 : 0);
  return ShowClusterElements(
      heap, cluster, Ptr(oldData), Ptr(newData), &ClusterNew,
      [](ObjHeap h, int32 c, int32 k, const void *d, void *) {
        return ClusterElementValues(h, c, d, nullptr, k).oldData;
      },
      nullptr);
}

int32 RadioClustMethDisplayVal(ObjHeap heap, int32 radio, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  if (!newData) {
    // Running code always hands radio buttons their value.
    DInternalWarn("RadioClustMeth::DisplayVal: no execute data");
    return kDisplayIncomplete;
  }
  if (!HoldsRecord(heap, radio, sizeof(PanelRadioButtons)) || !IsObjVisibleOnPanel(heap, radio)) return 0;
  // The value is an enumeration, read at its own width.
  const int32 value = RadioValueAt(heap, radio, Ptr(newData));
  const int32 old = oldData ? RadioValueAt(heap, radio, Ptr(oldData)) : 0;
  if (oldData && old == value && !(Rec(heap, radio)->flags & kPartStaleDisplay)) return 0;
  Rec(heap, radio)->flags &= ~kPartStaleDisplay;
  RadioScratch scratch{RadioValueToIndex(heap, radio, value), RadioValueToIndex(heap, radio, old), 1, 0};
  // The selection is recorded in the buttons' booleans.
  RadioSetButtons(heap, radio, kRadioValueList, value);
  SwitchScope defer(&gDeferDisplayDraw, gDeferDisplayDraw || (Rec(heap, radio)->flags & kPartGreyed) ? 1 : 0);
  return ShowClusterElements(heap, radio, oldData ? Ptr(oldData) : nullptr, Ptr(newData), &RadioNew, &RadioOld,
                             &scratch);
}

// A number is shown by its numeric text (part 10).
int32 StdNumMethDisplayVal(ObjHeap heap, int32 control, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  int32 result = 0;
  if (!DisplayValBegins(heap, control, Ptr(oldData), Ptr(newData), "StdNumMeth", true, &result)) return result;
  SwitchScope defer(&gDeferDisplayDraw, 0);
  const SeenControlScope seen(heap, control);
  return PartDisplayVal(heap, control, kPartNumericText, Ptr(oldData), Ptr(newData));
}

// A string is shown by its text part (11), given the string's bytes.
int32 StdStringMethDisplayVal(ObjHeap heap, int32 control, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  int32 result = 0;
  if (!DisplayValBegins(heap, control, Ptr(oldData), Ptr(newData), "StdStringMeth", true, &result)) return result;
  SwitchScope defer(&gDeferDisplayDraw, 0);
  LStrHandle string;
  std::memcpy(&string, Ptr(newData), sizeof string);
  LStrHandle oldString = nullptr;
  if (oldData) std::memcpy(&oldString, Ptr(oldData), sizeof oldString);
  // The text part takes the string itself (null stands for the empty
  // string).
  return PartDisplayVal(heap, control, kPartStringText, oldData ? &oldString : nullptr, &string);
}

// A Boolean shows state 0 or 1 (2 and 3 while pressed) in its picture
// (part 21), its extra parts and its text (part 22).
int32 StdBoolMethDisplayVal(ObjHeap heap, int32 control, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  int32 result = 0;
  if (!DisplayValBegins(heap, control, Ptr(oldData), Ptr(newData), "StdBoolMeth", true, &result)) return result;
  SwitchScope defer(&gDeferDisplayDraw, 0);
  const bool on = *static_cast<const uInt8 *>(Ptr(newData)) != 0;
  uInt16 state = on ? 1 : 0;
  ObjHeap drawHeap = nullptr;
  int32 drawObject = 0;
  const void *drawData = nullptr;
  SwapDrawObj(nullptr, 0, &drawHeap, &drawObject, 0);
  SwapDrawData(nullptr, &drawData, 0);
  if ((Rec(heap, control)->flags & kBooleanPressed) && drawHeap == heap && drawObject == control && drawData)
    state = on ? 2 : 3;
  if (const int32 picture = FindPart(heap, control, kPartBooleanButton, 0)) {
    Rec(heap, picture)->flags |= kPartStaleDisplay;
    result |= oDisplayVal(heap, picture, 0, ObjArg(&state));
  }
  result |= PartDisplayVal(heap, control, kPartBooleanExtraA, nullptr, &state);
  result |= PartDisplayVal(heap, control, kPartBooleanExtraB, nullptr, &state);
  if (const int32 text = FindPart(heap, control, kPartBooleanText, 0); text && !Hidden(heap, text)) {
    Rec(heap, text)->flags |= kPartStaleDisplay;
    result |= oDisplayVal(heap, text, 0, ObjArg(&state));
  }
  return result;
}

// A colour box paints its colour area (part 41) in the colour.
int32 StdColorNumMethDisplayVal(ObjHeap heap, int32 control, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  if (!newData) return NoExecuteData("StdColorNumMeth");
  if (!HoldsRecord(heap, control, sizeof(PanelPart)) || !IsObjVisibleOnPanel(heap, control)) return 0;
  const TypeDesc *type = ControlValueType(heap, control);
  const int32 code = type ? int32(TDCode(TDPSkipNames(const_cast<TypeDesc *>(type)))) : int32(TypeCode::U32);
  uInt32 colour = 0, old = 0;
  ConvertNum(code, Ptr(newData), TypeCode::U32, &colour);
  if (oldData) ConvertNum(code, Ptr(oldData), TypeCode::U32, &old);
  colour = DValidColor(colour, nullptr, 0);
  if (oldData && old == colour && !(Rec(heap, control)->flags & kPartStaleDisplay)) return 0;
  Rec(heap, control)->flags &= ~kPartStaleDisplay;
  const int32 area = FindPart(heap, control, kPartColourArea, 0);
  if (!area || !HoldsRecord(heap, area, sizeof(PanelCosmetic))) return 0;
  PanelCosmetic *c = PanelRecord<PanelCosmetic>(heap, area);
  c->colors[0] = colour;
  c->colors[1] = colour;
  if ((Rec(heap, area)->flags & kPartInvalidateOnly) || (Rec(heap, control)->flags & kPartGreyed) || gDeferDisplayDraw)
    return InvalObject(heap, area, 0);
  if (colour == kTransparentColour) {
    // White with the mark of transparency in black, inset by 3.
    const Rect r = Rec(heap, area)->bounds;
    DSelectNormPen(0xFFFFFF, 0xFFFFFF);
    DPaintRect(&r);
    const Rect t{int16(r.top + 3), int16(r.left + 3), int16(r.bottom - 3), int16(r.right - 3)};
    TransparentColorMark(&t, 1);
    return 0;
  }
  if (!Hidden(heap, area)) (void)oDraw(heap, area, 0, 0, kDrawNormal);
  return 0;
}

// Slides and knobs: the slide updater moves the thumbs and shows the
// value in the panel's window.
int32 StdSlideMethDisplayVal(ObjHeap heap, int32 control, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  int32 result = 0;
  if (!DisplayValBegins(heap, control, Ptr(oldData), Ptr(newData), "StdSlideMeth", true, &result)) return result;
  return MoveSlideThumbs(heap, control, Ptr(oldData), Ptr(newData),
                         kSlideThumbsDraw | kSlideThumbsDisplays | kSlideThumbsPanelPort);
}

// A path: its glyph (part 43) is invalidated when there was no old path or
// its validity changed; its text (part 11) is rewritten when the path
// changed.
int32 StdPathMethDisplayVal(ObjHeap heap, int32 control, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  if (!newData) return NoExecuteData("StdPathMeth");
  if (!HoldsRecord(heap, control, sizeof(PanelPart)) || !IsObjVisibleOnPanel(heap, control)) return 0;
  int32 result = 0;
  UHandle path, old = nullptr;
  std::memcpy(&path, Ptr(newData), sizeof path);
  if (oldData) std::memcpy(&old, Ptr(oldData), sizeof old);
  const bool changedValidity = !oldData || FIsAPath(path) != FIsAPath(old);
  if (changedValidity)
    if (const int32 glyph = FindPart(heap, control, kPartPathGlyph, 0)) result |= InvalObject(heap, glyph, 1);
  if ((Rec(heap, control)->flags & kPartGreyed) || gDeferDisplayDraw) return result | InvalObject(heap, control, 1);
  if (oldData && SameValue(ControlValueType(heap, control), Ptr(oldData), Ptr(newData))) return result;
  // The path's text is drawn by redrawing the control with the new path.
  if (DrawsByInvalidation(heap, control)) return result | InvalObject(heap, control, 1);
  (void)oDraw(heap, control, newData, 0, kDrawNormal);
  return result;
}

int32 TypeDefMethDisplayVal(ObjHeap heap, int32 typeDef, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  if (!newData) return NoExecuteData("TypeDefMeth");
  const int32 inner = FindPart(heap, typeDef, kPartTypeDefControl, 0);
  if (!inner) {
    DWarn("TypeDefMeth::DisplayVal: TypeDefODisplayVal: no ddo");
    return kDisplayIncomplete;
  }
  if (!IsObjVisibleOnPanel(heap, typeDef)) return 0;
  int32 result = 0;
  const int16 *own = RangeFlags(heap, typeDef);
  if (own && (*own & kRangeCheckBits)) {
    SetPassDown(heap, inner, PassDown(heap, typeDef));
    result = oDisplayVal(heap, inner, oldData, newData);
    const bool passed = PassDown(heap, inner);
    SetPassDown(heap, inner, false);
    if (!passed) {
      if (int16 *mine = RangeFlags(heap, typeDef); mine && RangeFlags(heap, inner))
        *mine = int16((*mine & ~kRangeStateBits) | (*RangeFlags(heap, inner) & kRangeStateBits));
      if (const int32 mark = FindPart(heap, typeDef, kPartRangeState, 0)) {
        int32 range = CheckObjRange(heap, inner);
        if (DrawsByInvalidation(heap, mark))
          result |= InvalObject(heap, mark, 0);
        else if (!Hidden(heap, mark))
          (void)oDraw(heap, mark, ObjArg(&range), 0, kDrawNormal);
      }
    }
  } else {
    result = oDisplayVal(heap, inner, oldData, newData);
  }
  if (Rec(heap, typeDef)->flags & kTypeDefGreyedMarks) {
    if (Rec(heap, typeDef)->flags & kPartInvalidateOnly)
      result |= InvalObject(heap, typeDef, 1);
    else
      DGrayOutRect(&Rec(heap, typeDef)->bounds, kDefaultDimColour);
  }
  return result;
}

int32 UserItemMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  DWarn("UserItemMeth::DisplayVal: This shouldn't have happened");
  return 0;
}
