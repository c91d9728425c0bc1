// The flat form of events for remote panels, and events rebuilt from a
// peer's flat form.
//
// An event travels as its record flattened by the cluster type of its
// kind: the header's eleven words, then the kind's fields. Pointers in the
// record (the header's heap, procedure and argument, a Value Change's
// value blocks) travel as the words they are; the receiver never uses
// them: it sets its own heap and control, clears the procedure, and
// builds a Value Change's blocks itself from the old value that follows
// the record and its control's current value.
//
// The bytes come from a peer. The reader checks every count against the
// bytes left, the record must end where the flat event ends, the type of
// the flattened header must be the type the message names (the holder's
// kind follows it), and nothing is allocated beyond the record of the
// kind, the control's value and what the counts within the bytes justify.
#include <cstdint>
#include <cstring>

#include "exec/events/event_remote_internal.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/event_remote.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {
struct TypeKind {
  uInt32 type;
  int32 kind;
};
constexpr TypeKind kFlatKinds[] = {
    {kEvTypeMouseLeave, 0},       {kEvTypeMouseEnter, 0},      {kEvTypePanelClose, 0},
    {kEvTypePanelClose_, 0},      {kEvTypePanelNoData, 0},     {kEvTypeAppExit, 1},
    {kEvTypeAppExit_, 1},         {kEvTypeValueChange, 2},     {kEvTypeMenuSelUser, 3},
    {kEvTypeMenuSelApp, 3},       {kEvTypeMenuSelApp_, 3},     {kEvTypeMouseUp, 4},
    {kEvTypeMouseDown, 4},        {kEvTypeMouseDown_, 4},      {kEvTypeMouseMove, 5},
    {kEvTypeKeyDown, 6},          {kEvTypeKeyRepeat, 6},       {kEvTypeKeyDown_, 6},
    {kEvTypeKeyRepeat_, 6},       {kEvTypeKeyUp, 7},           {kEvTypeListboxDblClick, 8},
    {kEvTypeTreeItemOpen, 9},     {kEvTypeTreeItemClose, 9},   {kEvTypeTreeItemOpen_, 9},
    {kEvTypeTreeItemClose_, 9},   {kEvTypeTreeDrop, 10},       {kEvTypeTreeDrop_, 10},
    {kEvTypePanelResize, 11},     {kEvTypeTreeDrag, 12},       {kEvTypeTreeDrag_, 12},
    {kEvTypeTreeDblClick, 13},    {kEvTypeMenuActivation_, 14}, {kEvTypeScaleRange, 15},
};

constexpr const char kNoValueChangeData[] = "GenerateEvent: Couldn't get old/new value change data!";

// Reads a record of the kind td describes from the flat bytes into rec: the
// bytes it took, or -1 when they do not hold one. The handles a failed
// read made are disposed: emptying them for reuse would leave them to a
// record nobody keeps.
template <typename R>
int32 ReadRecord(const TypeDesc *td, const uInt8 *flat, int32 size, R *rec) {
  if (!td || DataSize(td) != int32(sizeof(R))) {
    DWarn("EventFromRemote: the event type does not match its record");
    return -1;
  }
  std::memset(static_cast<void *>(rec), 0, sizeof(R));
  const int32 took = UnflattenDataCore(flat, 0, td, rec, size, 0);
  if (took <= size) return took;
  (void)DeflateData(td, rec, reinterpret_cast<uInt8 *>(rec) + sizeof(R));
  return -1;
}

// The header of a rebuilt record: this engine's heap and control, no
// procedure; the peer's type and source must be the ones named.
bool FixHeader(EventRec *hdr, ObjHeap heap, int32 control, uInt32 type) {
  hdr->m_heap = heap;
  hdr->m_ddo = control;
  hdr->m_viRefC = 0;
  hdr->m_callback = nullptr;
  hdr->m_cbarg = nullptr;
  return hdr->m_eType == type && hdr->m_eSource == kEvSrcUI;
}

template <typename H>
AbstractEvent *Rebuild(ObjHeap heap, int32 control, uInt32 type, const uInt8 *flat, int32 size) {
  typename H::RecordType rec;
  const int32 took = ReadRecord(EventRecordTD(H::kRecordKind), flat, size, &rec);
  if (took < 0) return nullptr;
  H *holder = new (std::nothrow) H(rec);  // owns what the read made from here on
  if (!holder) {
    FreeEventRecord(&rec);
    return nullptr;
  }
  if (took != size || !FixHeader(holder->Record(), heap, control, type)) {
    delete holder;
    return nullptr;
  }
  return holder;
}

AbstractEvent *RebuildValueChange(ObjHeap heap, int32 control, const uInt8 *flat, int32 size) {
  ValueChangeEventRec rec;
  const int32 took = ReadRecord(EventRecordTD(kEvRecValueChange), flat, size, &rec);
  if (took < 0) return nullptr;
  // The peer's words for the blocks are its own addresses.
  rec.oldValue = rec.newValue = nullptr;
  rec.td = nullptr;
  if (!FixHeader(&rec.hdr, heap, control, kEvTypeValueChange)) return nullptr;
  const TypeDesc *td = nullptr;
  const UPtr current = heap && control ? evo::ControlCurrentValue(heap, control, &td) : nullptr;
  if (!current || !td) {
    DWarn(kNoValueChangeData);
    return nullptr;
  }
  UPtr old = DSNewPClr(size_t(DataSize(td)));
  if (!old) {
    DWarn(kNoValueChangeData);
    return nullptr;
  }
  const int32 rest = size - took;
  if (UnflattenDataOrFree(flat + took, 0, td, old, rest, 0) != rest) {
    DisposeValueCopy(td, old);
    return nullptr;
  }
  UPtr fresh = DSNewPClr(size_t(DataSize(td)));
  auto *tdCopy = reinterpret_cast<TypeDesc *>(DSNewPtr(size_t(TDSize(td))));
  if (!fresh || !tdCopy || CopyData(td, current, fresh) != kErrNone) {
    DisposeValueCopy(td, old);
    DisposeValueCopy(td, fresh);
    if (tdCopy) (void)DSDisposePtr(reinterpret_cast<UPtr>(tdCopy));
    DWarn(kNoValueChangeData);
    return nullptr;
  }
  std::memcpy(tdCopy, td, size_t(TDSize(td)));
  rec.oldValue = old;
  rec.newValue = fresh;
  rec.td = tdCopy;
  AbstractEvent *holder = new (std::nothrow) ValueChangeEvent(rec);
  if (!holder) FreeEventRecord(&rec);
  return holder;
}

// The record and, for a Value Change, the old value after it.
struct FlatParts {
  const TypeDesc *td;
  const void *record;
  const TypeDesc *valueTd;
  const void *value;
};

}  // namespace

int32 RemoteFlatKind(int32 source, uInt32 type) {
  if (source != kEvSrcUI) return -1;
  for (const TypeKind &k : kFlatKinds)
    if (k.type == type) return k.kind;
  return -1;
}

UPtr FlattenEventForRemote(AbstractEvent *event, int32 *size) {
  *size = 0;
  if (!event) return nullptr;
  const int32 kind = RemoteFlatKind(event->ESource(), event->EType());
  if (kind < 0) return nullptr;
  if (event->Kind() != kind) {
    DWarn("FlattenEventForRemote: event of type 0x%lx has a record of kind %ld", (unsigned long)event->EType(),
          long(event->Kind()));
    return nullptr;
  }
  FlatParts parts{EventRecordTD(EventRecordKind(kind)), event->Record(), nullptr, nullptr};
  if (kind == kEvRecValueChange) {
    const auto *vc = reinterpret_cast<const ValueChangeEventRec *>(event->Record());
    if (!vc->td || !vc->oldValue) return nullptr;
    parts.valueTd = vc->td;
    parts.value = vc->oldValue;
  }
  const int32 recordSize = FlatSize(parts.td, parts.record);
  const int32 valueSize = parts.valueTd ? FlatSize(parts.valueTd, parts.value) : 0;
  if (recordSize < 0 || valueSize < 0 || valueSize > INT32_MAX - recordSize) return nullptr;
  UPtr block = DSNewPClr(size_t(recordSize + valueSize));
  if (!block) return nullptr;
  UPtr end = FlattenData(block, parts.td, parts.record);
  if (parts.valueTd) end = FlattenData(end, parts.valueTd, parts.value);
  if (end != block + recordSize + valueSize) {
    (void)DSDisposePtr(block);
    return nullptr;
  }
  *size = recordSize + valueSize;
  return block;
}

AbstractEvent *EventFromRemote(ObjHeap heap, int32 control, int32 skip, uInt32 type, const uInt8 *flat,
                               int32 size) {
  const int32 kind = RemoteFlatKind(kEvSrcUI, type);
  if (skip || kind < 0 || !flat || size <= 0) return nullptr;
  switch (EventRecordKind(kind)) {
    case kEvRecHeaderOnly: return Rebuild<HeaderOnlyEvent>(heap, control, type, flat, size);
    case kEvRecAppExit: return Rebuild<AppExitEvent>(heap, control, type, flat, size);
    case kEvRecValueChange: return RebuildValueChange(heap, control, flat, size);
    case kEvRecMenuSelection: return Rebuild<MenuSelectionEvent>(heap, control, type, flat, size);
    case kEvRecMouse: return Rebuild<MouseEvent>(heap, control, type, flat, size);
    case kEvRecMousePos: return Rebuild<MousePosEvent>(heap, control, type, flat, size);
    case kEvRecKey: return Rebuild<KeyEvent>(heap, control, type, flat, size);
    case kEvRecKeyUp: return Rebuild<KeyUpEvent>(heap, control, type, flat, size);
    case kEvRecListboxClick: return Rebuild<ListboxClickEvent>(heap, control, type, flat, size);
    case kEvRecTreeItem: return Rebuild<TreeItemEvent>(heap, control, type, flat, size);
    case kEvRecTreeDrop: return Rebuild<TreeDropEvent>(heap, control, type, flat, size);
    case kEvRecPanelResize: return Rebuild<PanelResizeEvent>(heap, control, type, flat, size);
    case kEvRecTreeDrag: return Rebuild<TreeDragEvent>(heap, control, type, flat, size);
    case kEvRecTreeClick: return Rebuild<TreeClickEvent>(heap, control, type, flat, size);
    case kEvRecMenuActivation: return Rebuild<MenuActivationEvent>(heap, control, type, flat, size);
    case kEvRecScaleRange: return Rebuild<ScaleRangeEvent>(heap, control, type, flat, size);
    default: return nullptr;
  }
}
