// Fuzzes the event ops a remote-panel connection receives (51 to 55):
// the whole message record, its body words and the data block that came
// with it, on the server side (a VI whose panel a remote client operates)
// and on the client side (the remote copy of a panel served elsewhere).
// The VI's panel holds one i32 control with its annex and value.
//
// Input: byte 0 chooses the op (bits 0-2: 51 to 55, or an op that is no
// event op), the side (bit 3), the control word (bits 4-5: the panel, the
// control, or as the input says) and whether the size word is the data's
// size (bit 6 clear) or as the input says; byte 1 chooses the type word
// from the event types (or as the input says, past them); the next 38
// bytes are the body words in the record's order (missing bytes are 0),
// the rest is the data block.
//
// Every input must be received without a crash, a sanitizer report or a
// leak, and with the outcome the record's own words call for: another op
// is refused with 1, an event op gives 0 or 74, and an op 53 or 55 whose
// control is no object of the panel, whose size word is not the data's
// size, or whose source is not 0 is refused with 74 and queues nothing.
// What an input registered or queued is undone before the next.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/type_heap/type_heap.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/remote_event_types.h"
#include "zr/event_oracle.h"
#include "zr/event_remote.h"
#include "zr/exec_abi.h"
#include "zr/fpdco.h"
#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/occurrences.h"
#include "zr/panel_object.h"
#include "zr/remote_conn.h"
#include "zr/thread.h"
#include "zr/vi.h"

namespace {

// Ops 51 to 55 (55, the one the server receives, twice), then two that
// are no event ops.
constexpr int32 kOps[] = {kOpRemoteRegister, kOpRemoteUnregister, kOpRemoteFilterOutcome, kOpRemotePanelUnlocked,
                          kOpRemoteEvent,    kOpRemoteEvent,      50,                     56};
constexpr int32 kBodyEnd = kBodyPanelLock + 4;
constexpr int32 kValueAt = 336;  // where the control's value lies in the data space
constexpr int32 kListClass = 7;  // "List"

// A connection whose sends are dropped with what they own.
class DroppingConnection : public RemoteConnection {
 public:
  MgErr Send(ConnMessage &msg, int32) override {
    ConnReleaseMessageData(&msg);
    return kErrNone;
  }
};

// A VI and its panel heap: a Front Panel with one i32 control, its annex
// and the controller that gives the control its value.
struct PanelVI {
  VI vi;
  ObjHeap heap = nullptr;
  int32 control = 0;
  UHandle ds = nullptr;
  FPDCO controller{};
  DroppingConnection conn;
};

int32 Place(ObjHeap heap, int32 classId, int32 size, int32 owner, int16 partId = 0) {
  const int32 object = NewObject(heap, size, classId);
  if (!object) return 0;
  PanelPart *p = PanelPartOf(heap, object);
  p->owner = owner;
  p->partId = partId;
  if (owner && ObjIsKindOf(heap, owner, kClassGrouperObject)) {
    int32 list = PanelRecord<PanelGrouper>(heap, owner)->parts;
    if (!list) list = NewObject(heap, 4, kListClass);
    if (!list || ObjListInsert(heap, &list, object, 0x7FFFFFFF) != kErrNone) return 0;
    PanelRecord<PanelGrouper>(heap, owner)->parts = list;
  }
  return object;
}

bool MakePanelVI(PanelVI *p, bool remoteCopy) {
  p->heap = NewObjHeap(1024, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
  if (!p->heap) return false;
  const int32 owner = int32(uintptr_t(&p->vi));
  std::memcpy(reinterpret_cast<uInt8 *>(*p->heap) + (*p->heap)->root + kHdrExtOwnerVI, &owner, 4);
  if (RegisterVI(&p->vi) != kErrNone) return false;
  const int32 panel = NewObject(p->heap, sizeof(PanelFrontPanel), kClassFrontPanel);
  if (!panel) return false;
  *PanelRecord<int32>(p->heap, (*p->heap)->root + kHdrExtTopObject) = panel;
  p->control = Place(p->heap, kClassNumeric, sizeof(PanelNumeric), panel);
  if (!p->control) return false;
  const uInt8 i32[] = {4, 0, 0x03, 0};  // size 4, type code 3 (i32)
  PanelRecord<PanelDDO>(p->heap, p->control)->typeId = NewTypeIDForTD(p->heap, reinterpret_cast<const TypeDesc *>(i32));
  const int32 dco = Place(p->heap, kClassFrontPanelDataController, sizeof(PanelFPDCO), 0);
  if (!Place(p->heap, kClassAnnex, sizeof(PanelAnnex), p->control, kPartAnnex) || !dco) return false;
  PanelRecord<PanelFPDCO>(p->heap, dco)->display = p->control;
  int32 controllers = NewObject(p->heap, 4, kListClass);
  if (!controllers || ObjListInsert(p->heap, &controllers, dco, 0x7FFFFFFF) != kErrNone) return false;
  PanelRecord<PanelFrontPanel>(p->heap, panel)->cluster.elements = controllers;
  if (!(p->ds = DSNewHClr(kValueAt + 4))) return false;
  p->controller.dataOffset = kValueAt;
  p->controller.dataSize = 4;
  DSField<int32>(*p->ds, ZR_DS_CONTROLLER_COUNT) = 1;
  DSField<FPDCO *>(*p->ds, ZR_DS_CONTROLLERS) = &p->controller;
  PanelRecord<PanelFrontPanel>(p->heap, panel)->dataSpace = p->ds;
  // Served to the connection's client, or the remote copy operated here.
  if (remoteCopy) p->vi.viFlags2 |= kVI2RemoteCopy;
  if (p->vi.panelObservers.Insert(PanelObserver{2, 1, 0, &p->conn}, 0) != kErrNone) return false;
  p->conn.SetVIIds(&p->vi, {0x51, 0x52});
  p->conn.SetState(remoteCopy ? 3 : 2);
  return true;
}

// The two sides, made once and kept for the process.
PanelVI *Side(bool client) {
  static PanelVI *sides = [] {
    if (MemInit() != kErrNone) return static_cast<PanelVI *>(nullptr);
    ThInit();
    if ((!TheTypeHeap() && InitTypeManager() != kErrNone) || OccurInit() != kErrNone ||
        EventOracle::Init() != kErrNone)
      return static_cast<PanelVI *>(nullptr);
    // The oracle's queues own locks that only its shutdown gives back.
    std::atexit([] { EventOracle::Uninit(); });
    auto *made = new PanelVI[2];
    return MakePanelVI(&made[0], false) && MakePanelVI(&made[1], true) ? made : nullptr;
  }();
  return sides ? &sides[client ? 1 : 0] : nullptr;
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (size < 2 || size > 0x10000) return;
  const bool client = bytes[0] & 8;
  PanelVI *p = Side(client);
  if (!p) CheckFailed("the panel could not be made", "");
  const int32 op = kOps[bytes[0] & 7];
  const size_t bodySize = size_t(kBodyEnd - kBodySlot);
  const size_t have = size - 2 < bodySize ? size - 2 : bodySize;
  const uInt8 *data = bytes + 2 + have;
  const int32 dataSize = int32(size - 2 - have);

  ConnMessage msg;
  ConnNewMessage(&p->conn, &msg, op, 0x51, 0x52);
  std::memcpy(msg.bytes + kBodySlot, bytes + 2, have);
  switch (bytes[0] >> 4 & 3) {
    case 0: msg.Set<int32>(kBodyControl, 0); break;
    case 1: msg.Set<int32>(kBodyControl, p->control); break;
    default: break;
  }
  if (!(bytes[0] & 0x40)) msg.Set<int32>(kBodyFlatSize, dataSize);
  if (bytes[1] < kRemoteEventTypeCount) msg.Set<uInt32>(kBodyType, kRemoteEventTypes[bytes[1]]);

  // The server's handlers: a queue registered for the record's event on
  // the panel and the control.
  int32 queue = 0;
  if (!client && EventOracle::CreateQueue(&queue, 0, 0) == kErrNone) {
    for (int32 object : {0, p->control})
      (void)EventOracle::RegisterEvent(queue, msg.Get<int32>(kBodySource), msg.Get<uInt32>(kBodyType),
                                       msg.Get<int32>(kBodyLevel), 0, p->heap, object, 0);
  }
  const MgErr err = ConnReceiveEventOp(&p->conn, p->heap, msg, dataSize ? data : nullptr, dataSize);
  const int32 queued = queue ? EventOracle::QueueInfo(queue).queued : 0;
  if (queue) EventOracle::DestroyQueue(queue, 1);
  DisposeRemoteRegistrations(&p->conn);
  DropRemoteMsgs(p->heap);

  if (op < kOpRemoteRegister || op > kOpRemoteEvent) {
    if (err != kErrArg) CheckFailed("another op was not refused with 1", std::to_string(err));
    return;
  }
  if (err != kErrNone && err != kErrBadData) CheckFailed("an event op gave neither 0 nor 74", std::to_string(err));
  if (op != kOpRemoteFilterOutcome && op != kOpRemoteEvent) return;
  const int32 control = msg.Get<int32>(kBodyControl);
  const bool malformed = (control != 0 && !ObjHeapIsObject(p->heap, control)) ||
                         msg.Get<int32>(kBodyFlatSize) != dataSize || dataSize <= 0 ||
                         msg.Get<int32>(kBodySource) != kEvSrcUI;
  if (malformed && err != kErrBadData) CheckFailed("a malformed record was taken", std::to_string(op));
  if (malformed && queued) CheckFailed("a malformed record queued an event", std::to_string(queued));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
