// Load of controls and indicators: the data-space place of each control
// (kept, recomputed or cleared by the rules of its class), the version
// repairs of older stored objects, and the common base of data objects.
#include "panel/objects/ctrl_image.h"
#include "panel/objects/panel_load_internal.h"
#include "zr/byte_order.h"
#include "zr/memory.h"

using namespace panelload;

namespace {

// Readies stored control records for use after loading: stale flags and links are reset, and the
// pair of a data-space offset and a type-map offset is checked, recomputed or cleared. The class
// Loads differ in which records may have a place and in what they repair first; the offsets
// themselves are settled by LoadDSPlace, whose error fails the Load. Records too short for the
// fields a step needs are skipped with kErrNone. Version repairs have to run before LoadDSPlace,
// because it reads the words where the current layout has them.
constexpr int32 kNumericPlaceAt = offsetof(PanelNumeric, priv);
constexpr int32 kTabPlaceAt = offsetof(PanelTabControl, priv);
constexpr int32 kArrayPlaceAt = offsetof(PanelArray, priv);
constexpr int32 kRadioPlaceAt = offsetof(PanelRadioButtons, values);
constexpr int32 kRingItemsAt = offsetof(PanelRing, items);
constexpr int32 kTimeStampPlaceAt = offsetof(PanelTimeStamp, priv);
constexpr int32 kTabArrayPlaceAt = offsetof(PanelTabArray, priv);
constexpr int32 kPathPlaceAt = offsetof(PanelPath, priv);
constexpr int32 kComboPlaceAt = offsetof(PanelComboBox, priv);
constexpr int32 kComboOldPlaceAt = offsetof(PanelComboBox, word52);

constexpr uInt32 kFPDCOInvalidate = 0x4;
constexpr uInt32 kRingStale = 0x80000;
constexpr uInt32 kSlideRedraw = 0x400000;

// The rule of the numeric family and the tab controls: only a top-level
// control of a panel heap (or the defined control of a type definition)
// has a place; a stored data-space offset without a type-map offset is
// cleared with the class's debug text.
MgErr LoadNumericPlace(ObjHeap heap, int32 object, int32 placeAt, const char *methodName) {
  const int32 partId = PanelPartOf(heap, object)->partId;
  if ((*heap)->kind != kObjHeapFrontPanel || (partId != kPartTopLevel && partId != kPartTypeDefControl)) {
    ClearDSPlace(heap, object, placeAt);
    return kErrNone;
  }
  const PanelDSPlace place = DSPlaceOf(heap, object, placeAt);
  // A type-map offset is enough: LoadDSPlace can find the data-space offset from it, so dsOffset
  // may still be 0 here.
  if (place.tdOffset != 0) return LoadDSPlace(heap, object, placeAt);
  // Cleared here rather than passed on: with dsOffset 64 and tdOffset 0, LoadDSPlace would return
  // kErrBadData for a VI that keeps its compiled layout, while this way the control loads without
  // a place.
  if (place.dsOffset != 0) {
    PL_PRINTF("%s: clear dsOffset: h=0x%lx, c=0x%lx, dsOffset=%ld, partID=%ld", methodName, long(uintptr_t(heap)),
              long(object), long(place.dsOffset), long(partId));
    ClearDSPlace(heap, object, placeAt);
  }
  return kErrNone;
}

// The place comes first, so when it fails the error is returned and the base step is not run.
MgErr LoadNumericFamily(ObjHeap heap, int32 object, int32 placeAt, const char *methodName) {
  if (!Holds(heap, object, sizeof(PanelDDO))) return kErrNone;
  if (const MgErr err = LoadNumericPlace(heap, object, placeAt, methodName)) return err;
  return DataObjectBaseLoad(heap, object);
}

}  // namespace

namespace panelload {

// Drops a type-changed flag that was saved with the object. It cannot fail, which is why some
// callers ignore its result.
MgErr DataObjectBaseLoad(ObjHeap heap, int32 object) {
  PanelPart *p = PanelPartOf(heap, object);
  if (p->flags & kPartTypeChanged) {
    PL_WARN("typeChangedMask set in saved VI");
    p->flags &= ~kPartTypeChanged;
  }
  return kErrNone;
}

}  // namespace panelload

MgErr DDOLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelPart))) return kErrNone;
  return DataObjectBaseLoad(heap, object);
}

MgErr FPDCOLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelFPDCO))) return kErrNone;
  // Cleared before the place is loaded, so the flag is gone even when LoadDSPlace fails.
  PanelRecord<PanelFPDCO>(heap, object)->dco.flags &= ~kFPDCOInvalidate;
  return LoadDSPlace(heap, object, offsetof(PanelFPDCO, place));
}

MgErr NumericLoad(ObjHeap heap, int32 object) {
  return LoadNumericFamily(heap, object, kNumericPlaceAt, "StdNumMeth::Load");
}

// A ring has two places: the numeric value's, under the top-level rule of LoadNumericPlace, and
// that of its items, which goes to LoadDSPlace whatever the part id.
MgErr RingLoad(ObjHeap heap, int32 object) {
  if (const MgErr err = NumericLoad(heap, object)) return err;
  if (!Holds(heap, object, sizeof(PanelRing))) return kErrNone;
  PanelPartOf(heap, object)->flags &= ~kRingStale;
  return LoadDSPlace(heap, object, kRingItemsAt);
}

MgErr SlideLoad(ObjHeap heap, int32 object) {
  if (Holds(heap, object, sizeof(PanelSlide))) {
    // The stored link is no live image of this load. Zeroing it before NumericLoad can fail keeps
    // SlideUnload from releasing it.
    PanelRecord<PanelSlide>(heap, object)->imageLink = 0;
    PanelPartOf(heap, object)->flags |= kSlideRedraw;
  }
  return NumericLoad(heap, object);
}

MgErr SlideUnload(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelSlide))) return kErrNone;
  ZRDisposeImage(PanelRecord<PanelSlide>(heap, object)->imageLink);
  // With the link at 0 a second unload releases nothing, as ZRDisposeImage ignores 0.
  PanelRecord<PanelSlide>(heap, object)->imageLink = 0;
  return kErrNone;
}

MgErr TabControlLoad(ObjHeap heap, int32 object) {
  return LoadNumericFamily(heap, object, kTabPlaceAt, "TabControl::Load");
}

MgErr TabArrayLoad(ObjHeap heap, int32 object) {
  return LoadNumericFamily(heap, object, kTabArrayPlaceAt, "TabArray::Load");
}

// Follows the numeric family's treatment of the two offsets, but without its test of heap kind and
// part id, so an array inside another control keeps its place too.
MgErr ArrayLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelDDO))) return kErrNone;
  const PanelDSPlace place = DSPlaceOf(heap, object, kArrayPlaceAt);
  if (place.tdOffset != 0) {
    if (const MgErr err = LoadDSPlace(heap, object, kArrayPlaceAt)) return err;
  } else if (place.dsOffset != 0) {
    PL_PRINTF("IndArrMeth::Load: clear dsOffset: h=0x%lx, c=0x%lx, dsOffset=%ld, partID=%ld", long(uintptr_t(heap)),
              long(object), long(place.dsOffset), long(PanelPartOf(heap, object)->partId));
    ClearDSPlace(heap, object, kArrayPlaceAt);
  }
  return DataObjectBaseLoad(heap, object);
}

MgErr RadioButtonsLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelRadioButtons))) return kErrNone;
  DataObjectBaseLoad(heap, object);
  // Older engines stored the two words of the place in the wrong byte
  // order; a type-map offset that cannot be one tells.
  PanelDSPlace *place = PanelRecord<PanelDSPlace>(heap, object + kRadioPlaceAt);
  const UHandle map = TargetOf(heap).typeMap;
  const int32 mapSize = map ? DSGetHandleSize(map) : 0;
  // An offset of 16 in the wrong order reads as 268435456, beyond the map's size, so both words
  // are reversed. Without a map the size is 0 and any nonzero type-map offset counts as wrong.
  if (LoadingVersion() < kVersionRadioOffsetsOrder && (place->tdOffset < 0 || place->tdOffset > mapSize)) {
    RevBL(&place->dsOffset);
    RevBL(&place->tdOffset);
  }
  return LoadDSPlace(heap, object, kRadioPlaceAt);
}

MgErr PathLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelDDO))) return kErrNone;
  DataObjectBaseLoad(heap, object);
  // Up to and including kVersionPathPlace the place words are left as stored, neither checked nor
  // cleared.
  return LoadingVersion() > kVersionPathPlace ? LoadDSPlace(heap, object, kPathPlaceAt) : kErrNone;
}

MgErr ComboBoxLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelDDO))) return kErrNone;
  DataObjectBaseLoad(heap, object);
  // Older engines stored the place one word earlier: it moves to its place.
  if (LoadingVersion() < kVersionComboPlaceMoved && Holds(heap, object, kComboPlaceAt + 8)) {
    // Copied out whole first: the two places overlap by one word, so writing the new dsOffset
    // overwrites the old tdOffset.
    const PanelDSPlace old = *PanelRecord<PanelDSPlace>(heap, object + kComboOldPlaceAt);
    *PanelRecord<PanelDSPlace>(heap, object + kComboPlaceAt) = old;
  }
  return LoadDSPlace(heap, object, kComboPlaceAt);
}

MgErr TimeStampLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelDDO))) return kErrNone;
  const PanelDSPlace place = DSPlaceOf(heap, object, kTimeStampPlaceAt);
  // Both conditions are needed to use the place. For a version up to kVersionTimeStampPlace, a
  // nonzero dsOffset gets both words cleared even if there is a type-map offset.
  if (LoadingVersion() > kVersionTimeStampPlace && place.tdOffset != 0) {
    // LoadDSPlace uses this error and text just for an offset that falls inside the data-space
    // header; its other failures keep kErrBadData.
    static constexpr HeaderRefusal kRefusal = {kErrArg, "Bad dsOffset in StdAbsTimeMeth::Load"};
    if (const MgErr err = LoadDSPlace(heap, object, kTimeStampPlaceAt, kRefusal)) return err;
  } else if (place.dsOffset != 0) {
    PL_PRINTF("StdAbsTimeMeth::Load zeroed dsOffset");
    ClearDSPlace(heap, object, kTimeStampPlaceAt);
  }
  return DataObjectBaseLoad(heap, object);
}
