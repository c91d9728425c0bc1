// The producers of panel events that live in the execution engine: whether
// a panel wants events, Value Change along the path of a changed control,
// and the key events of a panel and its focus control. Each builds a
// record only after the oracle says a queue is registered for it.
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "exec/events/event_oracle_internal.h"
#include "exec/events/event_remote_internal.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/event_filter.h"
#include "zr/event_oracle.h"
#include "zr/events.h"
#include "zr/fpdco.h"
#include "zr/graph_scales.h"
#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/obj_refs.h"
#include "zr/panel_object.h"
#include "zr/typed_data.h"
#include "zr/vi.h"

namespace {
constexpr uInt32 kTagDDO = FourCharTag("DDO ");
constexpr uInt32 kTagSubpanel = FourCharTag("SUBP");
constexpr int32 kClassTabControlKind = 195;
constexpr int32 kClassTabArrayKind = 200;
constexpr int32 kClassGridPartKind = 210;
constexpr int32 kClassMultiCosmeticKind = 11;
constexpr int32 kRunStateBits = 0xE;  // execution-state bits 1 to 3
constexpr int32 kKeyCodeByteSwapped = 29;

// Takes over the holder. A null one means the nothrow allocation at the call failed, and the event
// is dropped with a warning.
void Dispatch(AbstractEvent *holder, int32 slot) {
  EventRef event = EventRef::Adopt(holder);
  if (!event) {
    DWarn("event not raised: out of memory");
    return;
  }
  (void)EventOracle::DispatchEvent(event, slot, -1);
}

// ---- control values

bool HoldsList(ObjHeap heap, int32 list, int32 *count) {
  // A list object is a count followed by 32-bit entries. The count is accepted only when the
  // entries fit the object: with 20 bytes, (20 - 4) / 4 allows up to 4. It may be written even
  // when the answer is false.
  if (!list || !ObjHeapIsObject(heap, list) || GetObjSize(heap, list) < 4) return false;
  *count = *PanelRecord<int32>(heap, list);
  return *count >= 0 && *count <= (GetObjSize(heap, list) - 4) / 4;
}

const TypeDesc *ControlTD(ObjHeap heap, int32 control) {
  if (!ObjIsKindOf(heap, control, kClassDataDisplayObject) || GetObjSize(heap, control) < int32(sizeof(PanelDDO)))
    return nullptr;
  return FindTypeIDTD(heap, PanelRecord<PanelDDO>(heap, control)->typeId, 0);
}

// The value of a control wired to the panel's data space: the value copy
// of its data controller.
UPtr TopLevelValue(ObjHeap heap, int32 control) {
  const int32 panel = PanelFrontPanelOf(heap);
  if (!panel) return nullptr;
  const PanelFrontPanel *fp = PanelRecord<PanelFrontPanel>(heap, panel);
  int32 count = 0;
  if (!fp->dataSpace || !*fp->dataSpace || !HoldsList(heap, fp->cluster.elements, &count)) return nullptr;
  UPtr ds = *fp->dataSpace;
  for (int32 i = 0; i < count; ++i) {
    const int32 entry = PanelRecord<int32>(heap, fp->cluster.elements)[1 + i];
    if (!ObjHeapIsObject(heap, entry) || PanelObjClass(heap, entry) != kClassFrontPanelDataController ||
        GetObjSize(heap, entry) < int32(sizeof(PanelFPDCO)))
      continue;
    const PanelFPDCO *dco = PanelRecord<PanelFPDCO>(heap, entry);
    // The controller is found by the control it displays; its index then selects the data space
    // entry, and an index out of range gives null.
    if (dco->display != control) continue;
    if (dco->index < 0 || dco->index >= DSControllerCount(ds)) return nullptr;
    return FPDCOData(ds, DSController(ds, dco->index), kCopyValue);
  }
  return nullptr;
}

// The current value of a control and its descriptor: a cluster element's
// value lies inside its cluster's.
UPtr ControlValue(ObjHeap heap, int32 control, const TypeDesc **td, int32 depth = 0) {
  *td = ControlTD(heap, control);
  // Each recursion goes one owner outwards; the depth limit ends a chain that is too long or runs
  // in a circle.
  if (!*td || depth > 32) return nullptr;
  const int32 owner = PanelOwner(heap, control);
  // The front panel ends the climb even if it also passes the cluster test, because its elements
  // get their values from data controllers.
  if (!owner || PanelObjClass(heap, owner) == kClassFrontPanel || !ObjIsKindOf(heap, owner, kClassCluster))
    return TopLevelValue(heap, control);
  const TypeDesc *clusterTD = nullptr;
  UPtr cluster = ControlValue(heap, owner, &clusterTD, depth + 1);
  int32 count = 0;
  if (!cluster || !HoldsList(heap, PanelRecord<PanelCluster>(heap, owner)->elements, &count)) return nullptr;
  const TypeDesc *elt = TDPSkipNames(clusterTD);
  const int32 elements = TDCount(elt);
  elt = TDPFirstElement(elt);
  // The control list and the type's elements are walked in step, so entry i of one belongs to
  // entry i of the other. For a 1-byte element followed by one aligned to 8, the offsets are 0,
  // then 1 raised to 8. A control beyond the shorter list gives null.
  int32 offset = 0;
  for (int32 i = 0; i < count && i < elements; ++i, elt = TDPNext(elt)) {
    offset = AlignDatum(elt, offset);
    if (PanelRecord<int32>(heap, PanelRecord<PanelCluster>(heap, owner)->elements)[1 + i] == control)
      return cluster + offset;
    offset += DataSize(elt);
  }
  return nullptr;
}

// The value the control had when the current edit transaction began.
// Edits keep no backups in this engine yet: the backup is a copy of the
// current value.
UPtr OldValueFromUndoBackup(const TypeDesc *td, const void *current) { return NewValueCopy(td, current); }

void RaiseValueChange(ObjHeap heap, int32 object) {
  const int32 control = evo::InnerControl(heap, object);
  const int32 slot = EventOracle::ControlSlot(heap, control);
  // Asked before any value is copied, so an event without a registration costs no allocation.
  if (!slot || !EventOracle::IsEventRegistered(slot, kEvSrcUI, kEvTypeValueChange, kEvLevelControl, 0)) return;
  const TypeDesc *td = nullptr;
  UPtr current = ControlValue(heap, control, &td);
  UPtr old = current ? OldValueFromUndoBackup(td, current) : nullptr;
  if (!old) {
    DWarn("GenerateEvent: Couldn't get old/new value change data!");
    return;
  }
  // Old value, new value and descriptor are separate copies, so the queued event does not depend
  // on panel data that may change before a handler reads it.
  UPtr fresh = NewValueCopy(td, current);
  auto *tdCopy = reinterpret_cast<TypeDesc *>(DSNewPtr(size_t(TDSize(td))));
  if (!fresh || !tdCopy) {
    DisposeValueCopy(td, old);
    DisposeValueCopy(td, fresh);
    if (tdCopy) (void)DSDisposePtr(reinterpret_cast<UPtr>(tdCopy));
    DWarn("GenerateEvent: Couldn't get old/new value change data!");
    return;
  }
  std::memcpy(tdCopy, td, size_t(TDSize(td)));
  ValueChangeEventRec rec{};
  InitEventRec(&rec.hdr, heap, control, kEvSrcUI, kEvTypeValueChange, kEvLevelControl);
  rec.oldValue = old;
  rec.newValue = fresh;
  rec.td = tdCopy;
  Dispatch(new (std::nothrow) ValueChangeEvent(rec), slot);
}

bool IsClass(ObjHeap heap, int32 object, int32 classId) {
  return ObjHeapIsObject(heap, object) && PanelObjClass(heap, object) == classId;
}

// ---- keys

struct KeyData {
  int16 character;
  int16 code;
  int16 word3;
  uInt32 modifiers;
};

KeyData KeyDataOf(const WEventRec *key) {
  KeyData k{key->GetI16(kKeyEvChar), key->GetI16(kKeyEvCode), key->GetI16(kKeyEvWord3),
            uInt32(key->GetI32(kKeyEvModifiers))};
  // Swaps the two bytes: 0x1234 becomes 0x3412. The uInt16 cast keeps a negative character from
  // bringing sign bits into the right shift.
  if (k.code == kKeyCodeByteSwapped) k.character = int16(uInt16(k.character) << 8 | uInt16(k.character) >> 8);
  return k;
}

// The object reference of a panel object, 0 when it has none.
int32 FocusRef(ObjHeap heap, int32 focus) {
  uInt32 ref = 0;
  VI *vi = ObjHeapOwnerVI(heap);
  if (!vi || !focus || ZRObjRefForObject(vi, focus, &ref) != kErrNone) return 0;
  return int32(ref);
}

// Raises a key event of the type at the level when registered: true when
// it was. A filter's key waits on the filter-data stack for its
// completion.
bool RaiseKey(ObjHeap heap, int32 control, int32 slot, uInt32 type, int32 level, const KeyData &k, int32 focus,
              const WEventRec *key) {
  if (!EventOracle::IsEventRegistered(slot, kEvSrcUI, type, level, 0)) return false;
  // The key is pushed only once a filter is known to be registered, and before the dispatch, so it
  // is in place when a handler completes it. A failed push returns false, and GenerateKeyEvents
  // goes on as if no filter were registered.
  if ((type & kEvFilterBit) && PushKeyData(heap, key, level == kEvLevelControl ? 1 : 0) != 0) return false;
  KeyEventRec rec{};
  InitEventRec(&rec.hdr, heap, control, kEvSrcUI, type, level);
  rec.character = k.character;
  rec.vkey = int16(EventKeyValue(k.code));
  rec.keyWord3 = k.word3;
  rec.mods = EvModifiersFrom(k.modifiers, 7);
  rec.focusRef = FocusRef(heap, focus);
  Dispatch(new (std::nothrow) KeyEvent(rec), slot);
  return true;
}

// Returns nothing because a key up has no filter stage here and so cannot hold the key back.
void RaiseKeyUp(ObjHeap heap, int32 control, int32 slot, int32 level, const KeyData &k, int32 focus) {
  if (!EventOracle::IsEventRegistered(slot, kEvSrcUI, kEvTypeKeyUp, level, 0)) return;
  KeyUpEventRec rec{};
  InitEventRec(&rec.hdr, heap, control, kEvSrcUI, kEvTypeKeyUp, level);
  rec.character = k.character;
  rec.mods = EvModifiersFrom(k.modifiers, 7);
  rec.focusRef = FocusRef(heap, focus);
  Dispatch(new (std::nothrow) KeyUpEvent(rec), slot);
}

// Refuses 28, 30 to 44 and 55; 29 lies inside the refused range but is let through.
bool PanelTakesKey(int32 code) { return (code < 28 || code > 44 || code == 29) && code != 55; }

}  // namespace

int32 FPHeapWantsEvents(ObjHeap heap) {
  if (!heap || (*heap)->kind != kObjHeapFrontPanel) return 0;
  VI *vi = ObjHeapOwnerVI(heap);
  // The mask 0xE keeps bits 1 to 3: an execState of 4 gives 1, while 1 gives 0.
  return vi && (vi->execState & kRunStateBits) ? 1 : 0;
}

void GenerateEvent(ObjHeap heap, const EvObjPathEntry *path, int32 count, int32 /*acrossSubpanels*/) {
  if (!heap || !path || count <= 0) return;
  // Forward to the innermost object. No panel is shown inside a subpanel
  // in this engine, so a subpanel entry always ends the walk before it.
  int32 inner = -1;
  // Finds the last entry to consider. A subpanel entry is left out: at index 2 it makes inner 1,
  // at index 0 it leaves -1 and nothing is raised. A grid part is included but ends the walk.
  for (int32 i = 0; i < count; ++i) {
    if (path[i].tag == kTagSubpanel) break;
    inner = i;
    if (IsClass(heap, path[i].object, kClassGridPartKind)) break;
  }
  // Back outwards, raising for every qualifying object.
  for (int32 i = inner; i >= 0; --i) {
    const int32 object = path[i].object;
    // Entries that do not qualify are passed over without ending the walk, so a cluster around the
    // changed control still raises its own Value Change, after its element.
    if (path[i].tag != kTagDDO || !ObjIsKindOf(heap, object, kClassDataDisplayObject)) continue;
    // A tab control raises only when the path ends at its tab array or at a multi-cosmetic
    // directly below that. With inner 3, a tab at 2 needs the array at 3; a tab at 1 needs the
    // array at 2 and the cosmetic at 3.
    if (ObjIsKindOf(heap, object, kClassTabControlKind)) {
      const bool tabArrayInside = i + 1 <= inner && IsClass(heap, path[i + 1].object, kClassTabArrayKind);
      const bool innermostOrAboveCosmetic =
          i + 1 == inner || (i + 2 == inner && IsClass(heap, path[inner].object, kClassMultiCosmeticKind));
      if (!tabArrayInside || !innermostOrAboveCosmetic) continue;
    }
    RaiseValueChange(heap, object);
  }
}

// Works in stages: panel filter, panel event, control filter, control event. A filter event that
// was raised returns 1 at once, and the later stages are left out of this call. The kinds ending
// in AfterPanel and AfterCtl enter behind the filter of that level. Otherwise the result is 0.
int32 GenerateKeyEvents(const WEventRec *key, ObjHeap heap, int32 focus) {
  if (!key || !heap) return 0;
  const KeyData k = KeyDataOf(key);
  int32 kind = key->kind;
  const int32 panelSlot = EventOracle::PanelSlot(heap);
  const bool panelLevel = panelSlot && PanelTakesKey(k.code);
  if (panelLevel) {
    if (kind == kEvtKeyDown || kind == kEvtKeyRepeat) {
      const uInt32 filter = kind == kEvtKeyDown ? kEvTypeKeyDown_ : kEvTypeKeyRepeat_;
      if (RaiseKey(heap, 0, panelSlot, filter, kEvLevelPanel, k, focus, key)) return 1;
    }
    if (kind == kEvtKeyDown || kind == kEvtKeyDownAfterPanel)
      (void)RaiseKey(heap, 0, panelSlot, kEvTypeKeyDown, kEvLevelPanel, k, focus, key);
    if (kind == kEvtKeyRepeat || kind == kEvtKeyRepeatAfterPanel)
      (void)RaiseKey(heap, 0, panelSlot, kEvTypeKeyRepeat, kEvLevelPanel, k, focus, key);
  }
  // Past the panel stage an AfterPanel key is an ordinary one again, so the control's filter gets
  // its turn. An AfterCtl key is not converted: it matches no panel test and reaches only the
  // control's plain event.
  if (kind == kEvtKeyDownAfterPanel) kind = kEvtKeyDown;
  if (kind == kEvtKeyRepeatAfterPanel) kind = kEvtKeyRepeat;
  const int32 control = focus ? evo::InnerControl(heap, focus) : 0;
  const int32 controlSlot = control ? EventOracle::ControlSlot(heap, control) : 0;
  if (controlSlot) {
    if (kind == kEvtKeyDown || kind == kEvtKeyRepeat) {
      const uInt32 filter = kind == kEvtKeyDown ? kEvTypeKeyDown_ : kEvTypeKeyRepeat_;
      if (RaiseKey(heap, control, controlSlot, filter, kEvLevelControl, k, focus, key)) return 1;
    }
    if (kind == kEvtKeyDown || kind == kEvtKeyDownAfterCtl)
      (void)RaiseKey(heap, control, controlSlot, kEvTypeKeyDown, kEvLevelControl, k, focus, key);
    if (kind == kEvtKeyRepeat || kind == kEvtKeyRepeatAfterCtl)
      (void)RaiseKey(heap, control, controlSlot, kEvTypeKeyRepeat, kEvLevelControl, k, focus, key);
  }
  if (kind == kEvtKeyUp) {
    if (panelLevel) RaiseKeyUp(heap, 0, panelSlot, kEvLevelPanel, k, focus);
    if (controlSlot) RaiseKeyUp(heap, control, controlSlot, kEvLevelControl, k, focus);
  }
  return 0;
}

void GenerateScaleEvent(ObjHeap heap, int32 graph, int32 scale, int32 word) {
  if (!heap || !graph) return;
  const int32 slot = EventOracle::ControlSlot(heap, graph);
  if (!slot || !EventOracle::IsEventRegistered(slot, kEvSrcUI, kEvTypeScaleRange, kEvLevelControl, 0)) return;
  ScaleRangeValues range;
  if (!GraphScaleRange(heap, graph, scale, &range)) {
    DWarn("scale range event for a scale without range");
    return;
  }
  ScaleRangeEventRec rec{};
  InitEventRec(&rec.hdr, heap, evo::InnerControl(heap, graph), kEvSrcUI, kEvTypeScaleRange, kEvLevelControl);
  rec.scaleId = int16(scale);
  rec.word = word;
  rec.graphRef = FocusRef(heap, graph);
  // Copied as one block of five doubles, so this order is what a reader of rec.range relies on.
  const double values[5] = {range.min, range.max, range.increment, range.minorIncrement, range.start};
  std::memcpy(rec.range, values, sizeof values);
  Dispatch(new (std::nothrow) ScaleRangeEvent(rec), slot);
}

void GenerateScaleEvents(ObjHeap heap, int32 graph, const ScaleRangeValues *oldRanges, int32 firstScale,
                         int32 endScale) {
  if (!heap || !graph || !oldRanges) return;
  for (int32 scale = firstScale; scale < endScale; ++scale) {
    ScaleRangeValues now;
    if (!GraphScaleRange(heap, graph, scale, &now)) continue;
    // The old ranges start at firstScale and endScale is excluded: with 2 and 5, scale 4 reads
    // oldRanges[2].
    const ScaleRangeValues &was = oldRanges[scale - firstScale];
    // Only min and max are compared, so a change of increment or start alone raises nothing.
    if (was.min != now.min || was.max != now.max) GenerateScaleEvent(heap, graph, scale, 0);
  }
}

// Codes 3 to 13 become 10 to 20, 15 to 26 become 25 to 36, and 46 to 52 become 2 to 8, so 48 gives
// 4. Codes without a value, 27 among them, give 0. EngineKeyCode is the reverse table, so the two
// must change together.
int32 EventKeyValue(int32 code) {
  if (code == 0) return 0;
  if (code == 1) return 9;
  if (code == 2) return 1;
  if (code >= 3 && code <= 13) return code + 7;
  if (code == 14) return 22;
  if (code >= 15 && code <= 26) return code + 10;
  if (code == 29) return 37;
  if (code == 45) return 21;
  if (code >= 46 && code <= 52) return code - 44;
  if (code == 53) return 23;
  if (code == 54) return 24;
  return 0;
}

// Undoes EventKeyValue for 1 to 37: value 4 gives 48, 12 gives 5, 30 gives 20. Value 0 gives 27,
// so code 0 does not survive the round trip.
int32 EngineKeyCode(int32 value) {
  if (value == 1) return 2;
  if (value >= 2 && value <= 8) return value + 44;
  if (value == 9) return 1;
  if (value >= 10 && value <= 20) return value - 7;
  if (value == 21) return 45;
  if (value == 22) return 14;
  if (value == 23) return 53;
  if (value == 24) return 54;
  if (value >= 25 && value <= 36) return value - 10;
  if (value == 37) return 29;
  return 27;  // 0 and values outside the enumeration
}

// The pointer leads to the panel's current value, not to a copy made for the caller;
// RaiseValueChange copies it before use in an event. The descriptor can be set even when the
// result is null.
UPtr evo::ControlCurrentValue(ObjHeap heap, int32 control, const TypeDesc **td) {
  return ControlValue(heap, control, td);
}

void GeneratePanelMouseCrossing(ObjHeap heap, int32 entered) {
  // A panel without the execution-state bits is turned away before PanelSlot takes the
  // registration lock.
  if (!FPHeapWantsEvents(heap)) return;
  const int32 slot = EventOracle::PanelSlot(heap);
  const uInt32 type = entered ? kEvTypeMouseEnter : kEvTypeMouseLeave;
  if (!slot || !EventOracle::IsEventRegistered(slot, kEvSrcUI, type, kEvLevelPanel, 0)) return;
  EventRec rec{};
  InitEventRec(&rec, heap, 0, kEvSrcUI, type, kEvLevelPanel);
  Dispatch(new (std::nothrow) HeaderOnlyEvent(rec), slot);
}
