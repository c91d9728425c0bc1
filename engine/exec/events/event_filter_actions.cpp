// The default actions of completed filter events: the engine events they
// re-post, rebuilt from the pushed data and the record as the handlers
// left it.
#include "exec/events/event_filter_internal.h"
#include "zr/debug.h"
#include "zr/tree_operations.h"
#include "zr/vi.h"

namespace {

constexpr int32 kKeyCodeByteSwapped = 29;
constexpr int32 kKeyCodePlainCharacter = 27;

}  // namespace

// Flag i decides bit bits[i] both ways: nonzero sets it, zero clears it, and bits outside the
// seven pass through from word. Only the place of pair[0] varies, 11 for mouse events and 7 for
// keys.
uInt32 EvModifiersInto(uInt32 word, const EvModifiers &mods, int32 firstBit) {
  const int32 bits[7] = {firstBit, 5, 1, 4, 6, 3, 0};
  const uInt8 flags[7] = {mods.pair[0], mods.pair[1], mods.flags[0], mods.flags[1],
                          mods.flags[2], mods.flags[3], mods.flags[4]};
  for (int32 i = 0; i < 7; ++i) {
    const uInt32 bit = 1u << bits[i];
    word = flags[i] ? (word | bit) : (word & ~bit);
  }
  return word;
}

// Swaps the pushed button for the record's and keeps other held buttons: pushed with 1 and 3 down,
// button 1 changed to 2 by a handler, gives 2 and 3.
uInt32 FilteredMouseModifiers(uInt32 pushedWord, int32 pushedButton, int32 recordButton, const EvModifiers &mods) {
  // A button outside 1 to 3 has no bit, which also keeps the table index in range.
  auto bitOf = [](int32 button) { return button >= 1 && button <= 3 ? kMouseButtonBits[button - 1] : 0u; };
  uInt32 word = EvModifiersInto(pushedWord, mods, 11) & ~kMouseButtonMask;
  word |= pushedWord & kMouseButtonMask & ~bitOf(pushedButton);
  return word | bitOf(recordButton);
}

WindHandle evf::PanelWindow(ObjHeap heap) {
  VI *vi = heap ? ObjHeapOwnerVI(heap) : nullptr;
  return vi ? vi->panelWindow : 0;
}

WEventRec evf::RebuiltMouseDown(const FilterData &d, const MouseEventRec &rec) {
  // Built from zero, so fields not set below stay 0; RebuiltKey starts from the pushed event
  // instead.
  WEventRec e{};
  e.kind = rec.button == 2 ? kEvtMouseDownFiltered2 : kEvtMouseDownFiltered;
  e.window = d.window ? d.window : PanelWindow(d.heap);
  e.SetI32(kMouseEvH, rec.h);
  e.SetI32(kMouseEvV, rec.v);
  e.SetI16(kMouseEvButton, rec.button);
  e.SetI32(kMouseEvModifiers, int32(FilteredMouseModifiers(d.modifiers, d.button, rec.button, rec.mods)));
  return e;
}

WEventRec evf::RebuiltKey(const FilterData &d, const KeyEventRec &rec) {
  WEventRec e = d.event;
  e.kind = d.reKind;
  e.window = PanelWindow(d.target);
  const int32 code = EngineKeyCode(rec.vkey);
  int16 character = 0;
  if (code == kKeyCodeByteSwapped) {
    // Unsigned before shifting, so a negative character brings no sign bits down: 0x80FF becomes
    // 0xFF80. Codes other than these two leave the character 0.
    character = int16(uInt16(rec.character) << 8 | uInt16(rec.character) >> 8);
  } else if (code == kKeyCodePlainCharacter) {
    character = rec.character;
  }
  e.SetI16(kKeyEvChar, character);
  e.SetI16(kKeyEvCode, int16(code));
  e.SetI32(kKeyEvModifiers, int32(EvModifiersInto(uInt32(d.event.GetI32(kKeyEvModifiers)), rec.mods, 7)));
  return e;
}

void evf::TreeAction(AbstractEvent *e) {
  static constexpr struct {
    uInt32 type;
    int32 op;
  } kOps[] = {{kEvTypeTreeItemOpen_, kTreeOpOpen},
              {kEvTypeTreeItemClose_, kTreeOpClose},
              {kEvTypeTreeDrop_, kTreeOpDrop},
              {kEvTypeTreeDrag_, kTreeOpDrag}};
  for (const auto &o : kOps) {
    if (o.type != e->EType()) continue;
    // The kind check makes the cast valid; the record's drop flag must be set as drag state before
    // the operation runs.
    if (o.type == kEvTypeTreeDrag_ && e->Kind() == kEvRecTreeDrag) {
      TreeSetDragState(e->Heap(), e->DDO(), static_cast<TreeDragEvent *>(e)->Rec().drop.flag);
    }
    TreeOperation(e->Heap(), e->DDO(), o.op);
  }
}

// Must list the same types as kOps in TreeAction, which does nothing for a type it lacks.
bool evf::IsTreeFilter(uInt32 type) {
  return type == kEvTypeTreeItemOpen_ || type == kEvTypeTreeItemClose_ || type == kEvTypeTreeDrop_ ||
         type == kEvTypeTreeDrag_;
}
