// Where the value of a panel object lies, in its least form: a data
// controller answers its control's operate data in the panel's data
// space (kinds 0, 2 and 3, and 5 to 8 taken as 0 to 3), a control asks
// its owner, a grouper passes the question on, a cluster answers its own
// value; the panel and decorations hold no value. The default value (kind
// 1), array elements and the parts of the control classes come with
// those controls. Owners come from stored heaps: each is checked, and a
// chain that loops ends the question.
#include "panel/objects/panel_heap_checks.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/panel_core.h"
#include "zr/panel_methods.h"

using namespace panelobj;

namespace {
constexpr int32 kTransferHeader = 12;
constexpr int32 kMaxAsks = 64;
int32 gAsks = 0;

// Counts one nested question; past the bound the chain loops.
struct DataPtrAsk {
  DataPtrAsk() : ok(++gAsks <= kMaxAsks) {}
  ~DataPtrAsk() { --gAsks; }
  bool ok;
};

int32 AskOwner(ObjHeap heap, int32 object, int32 child, ObjArg kind, ObjArg out) {
  const int32 owner = OwnerHolding(heap, object, kOwnedRecord);
  if (!owner) {
    if (out) *reinterpret_cast<UHandle *>(out) = nullptr;
    return 0;
  }
  return oDataPtr(heap, owner, child, kind, out);
}
}  // namespace

int32 FPDCODataPtr(ObjHeap heap, int32 controller, ObjArg, ObjArg kindArg, ObjArg out, ObjArg, ObjArg) {
  if (out) *reinterpret_cast<UHandle *>(out) = nullptr;
  int32 kind = int32(kindArg);
  if (kind >= 5 && kind <= 8) kind -= 5;
  if (!HoldsRecord(heap, controller, sizeof(PanelFPDCO)) || (kind != 0 && kind != 2 && kind != 3)) return 0;
  const int32 offset = PanelRecord<PanelFPDCO>(heap, controller)->place.dsOffset;
  if (offset == 0) {
    DWarn("fpdco dataptr dsoffset=0");
    return 0;
  }
  const UHandle ds = GetFPHeapDataSpace(heap);
  if (!ds || offset < 0 || int64(offset) + kTransferHeader >= DSGetHandleSize(ds)) {
    DWarn("fpdco dataptr no ds? o=0x%lx", long(controller));
    return 0;
  }
  if (out) {
    *reinterpret_cast<UHandle *>(out) = ds;
    return offset + kTransferHeader;
  }
  return int32(reinterpret_cast<intptr_t>(*ds + offset + kTransferHeader));
}

int32 DDODataPtr(ObjHeap heap, int32 control, ObjArg, ObjArg kind, ObjArg out, ObjArg, ObjArg) {
  DataPtrAsk ask;
  if (!ask.ok) return 0;
  return AskOwner(heap, control, control, kind, out);
}

int32 GrouperDataPtr(ObjHeap heap, int32 grouper, ObjArg child, ObjArg kind, ObjArg out, ObjArg, ObjArg) {
  DataPtrAsk ask;
  if (!ask.ok) return 0;
  return AskOwner(heap, grouper, int32(child), kind, out);
}

int32 ClusterDataPtr(ObjHeap heap, int32 cluster, ObjArg child, ObjArg kind, ObjArg out, ObjArg, ObjArg) {
  DataPtrAsk ask;
  if (!ask.ok) return 0;
  if (out) *reinterpret_cast<UHandle *>(out) = nullptr;
  const UPtr value = reinterpret_cast<UPtr>(AskOwner(heap, cluster, cluster, kind, 0));
  if (!value || child == 0 || !HoldsRecord(heap, cluster, sizeof(PanelCluster))) return int32(intptr_t(value));
  const int32 list = PanelRecord<PanelCluster>(heap, cluster)->elements;
  const int32 count = ListCount(heap, list);
  for (int32 i = 0; i < count; ++i)
    if (ListEntry(heap, list, i) == int32(child))
      return int32(reinterpret_cast<intptr_t>(ElemDataPtr(heap, cluster, value, i, nullptr)));
  return int32(intptr_t(value));
}

int32 NoDataPtr(ObjHeap, int32, ObjArg, ObjArg, ObjArg out, ObjArg, ObjArg) {
  if (out) *reinterpret_cast<UHandle *>(out) = nullptr;
  return 0;
}
