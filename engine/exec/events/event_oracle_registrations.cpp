// The event oracle's registrations: the slots of panels and controls, the
// registered handlers of each event, and runs of dynamic registrations.
#include <algorithm>

#include "exec/events/event_callback_internal.h"
#include "exec/events/event_oracle_internal.h"
#include "exec/events/event_remote_internal.h"
#include "zr/event_remote.h"
#include "zr/debug.h"
#include "zr/obj_class.h"
#include "zr/panel_object.h"

using namespace evo;

namespace {

// The object a control's registrations belong to: the inner control of a
// class-100 control. 0 when the control has no annex (reported).
int32 RegisteredControl(ObjHeap heap, int32 control) {
  control = InnerControl(heap, control);
  if (!FindPart(heap, control, kPartAnnex, 0)) {
    DWarn("DDO does not have an annex");
    return 0;
  }
  return control;
}

// Takes the first free slot for (heap, control); under the registration
// lock.
int32 ClaimSlot(ObjHeap heap, int32 control, int32 ref) {
  // Slot 0 is kept for events without a panel object, so the search starts at 1. A slot is free
  // when its regs are empty. Adding one can move the others, so no reference into slots may be
  // held across this call.
  size_t i = 1;
  while (i < gOracle.slots.size() && !gOracle.slots[i].regs.empty()) ++i;
  if (i == gOracle.slots.size()) gOracle.slots.emplace_back();
  EventSourceSlot &s = gOracle.slots[i];
  s.heap = heap;
  s.control = control;
  // Only a panel slot, one with control 0, keeps the ref.
  s.ref = control ? 0 : ref;
  return int32(i);
}

void FreeSlotIfEmpty(EventSourceSlot &s, size_t index) {
  // The slot stays in the vector: removing it would shift the index of each later one, and
  // PanelSlot and ControlSlot hand those indexes out.
  if (index == 0 || !s.regs.empty()) return;
  s.heap = nullptr;
  s.control = 0;
  s.ref = 0;
}

// Where a registration of (source, heap, control) lives: slot 0 for the
// events without panel object. -1 when the control cannot hold one.
struct SlotKey {
  bool common;
  ObjHeap heap;
  int32 control;
};
// A heap with a control selects the control's slot and a heap alone the panel's, but an automation
// source with a heap alone goes to slot 0. False comes only from a control without an annex.
bool KeyFor(int32 source, ObjHeap heap, int32 control, SlotKey *key) {
  *key = {true, nullptr, 0};
  if (heap && control) {
    const int32 c = RegisteredControl(heap, control);
    if (!c) return false;
    *key = {false, heap, c};
  } else if (heap && source != kEvSrcAutomation) {
    *key = {false, heap, 0};
  }
  return true;
}

// For UI events the ref is ignored, so a queue holds one handler per event; for other sources the
// same queue can be listed once per ref.
bool SameHandler(const RegisteredHandler &h, int32 source, int32 queueId, int32 ref) {
  return h.queueId == queueId && (source == kEvSrcUI || h.ref == ref);
}

}  // namespace

// The caller holds the registration lock. A result of 0 means no slot; control 0 asks for the
// panel's own.
int32 evo::FindSlot(ObjHeap heap, int32 control) {
  for (size_t i = 1; i < gOracle.slots.size(); ++i) {
    const EventSourceSlot &s = gOracle.slots[i];
    if (!s.regs.empty() && s.heap == heap && s.control == control) return int32(i);
  }
  return 0;
}

EventRegistration *evo::FindRegistration(EventSourceSlot &s, int32 source, uInt32 type, int32 level) {
  for (EventRegistration &r : s.regs) {
    if (r.source == source && r.type == type && r.level == level) return &r;
  }
  return nullptr;
}
// Empties from the inside out: the queue's handlers, then registrations left without handlers,
// then slots left without registrations. The caller must hold the registration lock, as
// DestroyQueue does.
void evo::RemoveQueueRegistrations(int32 queueId) {
  for (size_t i = 1; i < gOracle.slots.size(); ++i) {
    EventSourceSlot &s = gOracle.slots[i];
    for (EventRegistration &reg : s.regs) {
      std::erase_if(reg.handlers, [&](const RegisteredHandler &h) { return h.queueId == queueId; });
    }
    std::erase_if(s.regs, [](const EventRegistration &reg) { return reg.handlers.empty(); });
    FreeSlotIfEmpty(s, i);
  }
  std::erase_if(gOracle.slots[0].regs, [&](EventRegistration &reg) {
    std::erase_if(reg.handlers, [&](const RegisteredHandler &h) { return h.queueId == queueId; });
    return reg.handlers.empty();
  });
  CountCommonRegistrations();
}

// Called under the registration lock after slot 0 changes. The release store pairs with the
// acquire load in IsEventRegistered, which takes a count of 0 as its answer without locking.
void evo::CountCommonRegistrations() {
  const int32 count = gOracle.slots.empty() ? 0 : int32(gOracle.slots[0].regs.size());
  gOracle.commonRegistrations.store(count, std::memory_order_release);
}

// ---------------------------------------------------------------------
// Registration

int32 EventOracle::RegisterEvent(int32 queueId, int32 source, uInt32 type, int32 level, int32 panelLock,
                                 ObjHeap heap, int32 control, int32 ref, int32 callbackVI, int32 cbWord1, int32,
                                 int32) {
  if (queueId < 1 || queueId >= QueueCount()) {
    DWarn("Registering an event with an invalid queue");
    return 1;
  }
  if (callbackVI) {
    // Prepared before any slot is claimed, so a failure leaves no half-made registration.
    if (MgErr err = PrepareCallbackVI(uInt32(callbackVI))) {
      DWarn("the callback VI cannot be prepared (error %ld); the registration is not made", long(err));
      return 1;
    }
  }
  SlotKey key;
  if (!KeyFor(source, heap, control, &key)) return 1;
  RegLock r;
  int32 slot = 0;
  if (!key.common) {
    slot = FindSlot(key.heap, key.control);
    if (!slot) slot = ClaimSlot(key.heap, key.control, ref);
  }
  // Taken only after ClaimSlot, which may have moved the slots by growing the vector.
  EventSourceSlot &s = gOracle.slots[size_t(slot)];
  EventRegistration *reg = FindRegistration(s, source, type, level);
  if (!reg) {
    s.regs.push_back(EventRegistration{source, type, level, {}});
    reg = &s.regs.back();
    if (key.common) CountCommonRegistrations();
  }
  for (const RegisteredHandler &h : reg->handlers) {
    // A repeated registration succeeds but keeps the first handler's panelLock and callback
    // values.
    if (SameHandler(h, source, queueId, ref)) return 0;
  }
  reg->handlers.push_back(RegisteredHandler{queueId, ref, panelLock, uInt32(callbackVI), cbWord1});
  if (!key.common) TellRemoteClient(kOpRemoteRegister, heap, slot, key.control, source, type, level, ref, panelLock);
  return 0;
}

int32 EventOracle::UnregisterEvent(int32 queueId, int32 source, uInt32 type, int32 level, ObjHeap heap,
                                   int32 control, int32 ref) {
  if (queueId < 0 || queueId >= QueueCount()) {
    DWarn("Unregistering an event with an invalid queue");
    return 1;
  }
  SlotKey key;
  if (!KeyFor(source, heap, control, &key)) return 1;
  RegLock r;
  const int32 slot = key.common ? 0 : FindSlot(key.heap, key.control);
  // A missing slot fails with 1, while a slot without the matching event or handler still ends in
  // 0.
  if (!key.common && !slot) return 1;
  EventSourceSlot &s = gOracle.slots[size_t(slot)];
  for (auto it = s.regs.begin(); it != s.regs.end(); ++it) {
    if (it->source != source || it->type != type || it->level != level) continue;
    std::erase_if(it->handlers, [&](const RegisteredHandler &h) { return SameHandler(h, source, queueId, ref); });
    // Erasing invalidates the iterator, so the loop must end here. Nothing is missed:
    // RegisterEvent looks before it adds, so no second entry has the same source, type and level.
    if (it->handlers.empty()) s.regs.erase(it);
    break;
  }
  if (key.common) CountCommonRegistrations();
  if (!key.common) TellRemoteClient(kOpRemoteUnregister, heap, slot, key.control, source, type, level, ref, 0);
  FreeSlotIfEmpty(s, size_t(slot));
  return 0;
}

// Clears the panel's own slot and those of its controls; slot 0 is not touched.
int32 EventOracle::UnregisterVI(ObjHeap heap) {
  if (!heap) {
    DWarn("EventOracle::UnregisterVI called with NULL heap");
    return 1;
  }
  RegLock r;
  for (size_t i = 1; i < gOracle.slots.size(); ++i) {
    EventSourceSlot &s = gOracle.slots[i];
    if (s.heap != heap || s.regs.empty()) continue;
    s.regs.clear();
    FreeSlotIfEmpty(s, i);
  }
  return 0;
}

bool EventOracle::IsEventRegistered(int32 slot, int32 source, uInt32 type, int32 level, int32 ref) {
  // Only the low 16 bits are the index: 0x20003 means slot 3.
  const size_t index = size_t(slot & 0xFFFF);
  if (index == 0 && gOracle.commonRegistrations.load(std::memory_order_acquire) == 0) return false;
  RegLock r;
  if (index >= gOracle.slots.size()) return false;
  EventRegistration *reg = FindRegistration(gOracle.slots[index], source, type, level);
  if (!reg) return false;
  // A ref of 0 accepts the registration whatever refs its handlers have.
  if (ref == 0) return true;
  return std::any_of(reg->handlers.begin(), reg->handlers.end(),
                     [&](const RegisteredHandler &h) { return h.ref == ref; });
}

int32 EventOracle::PanelSlot(ObjHeap heap) {
  if (!heap) return 0;
  RegLock r;
  return FindSlot(heap, 0);
}

int32 EventOracle::ControlSlot(ObjHeap heap, int32 control) {
  if (!heap || !control) return 0;
  // RegisterEvent stores the inner control, so the same mapping is needed here to find its slot.
  control = InnerControl(heap, control);
  RegLock r;
  return FindSlot(heap, control);
}

// ---------------------------------------------------------------------
// Dynamic registration runs

void EventOracle::BeginDynamicRegistration(void) {
  // Runs do not nest: a second begin returns without locking, and a single suspend or end releases
  // the lock. The flag is set only once the lock is held.
  if (tDynamicOwner) return;
  LockRanked(gOracle.regLock, kRankRegistration);
  tDynamicOwner = true;
}

void EventOracle::SuspendDynamicRegistration(void) {
  if (!tDynamicOwner) return;
  tDynamicOwner = false;
  UnlockRanked(gOracle.regLock, kRankRegistration);
}

void EventOracle::ResumeDynamicRegistration(void) { BeginDynamicRegistration(); }

void EventOracle::EndDynamicRegistration(void) { SuspendDynamicRegistration(); }

