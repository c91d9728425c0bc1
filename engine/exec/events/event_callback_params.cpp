// The parameters of an event callback VI: the event's data handed in by
// connector position, and the event-data output copied back into the
// event by element name.
#include <cstddef>
#include <cstring>

#include "data/layout/layout.h"
#include "exec/events/event_callback_internal.h"
#include "zr/call_by_ref.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/strings.h"
#include "zr/terminal_flags.h"
#include "zr/vi_run_procs.h"

using namespace evo;

namespace {

const uInt8 kI32Type[] = {4, 0, TypeCode::I32, 0};

// The function type of a proxy data space: the last element of its type
// map; else the connectors that its layout names.
const TypeDesc *ConnectorsOf(UPtr ds) {
  const UHandle map = DSField<UHandle>(ds, ZR_DS_TYPE_MAP);
  const int32 n = map && *map ? TDCount(*map) : 0;
  if (n >= 2) {
    const TypeDesc *fn = NthTDPtr(*map, n - 1);
    if (TDCode(fn) == uInt8(TypeCode::FunctionType)) return fn;
  }
  return DSConnectorType(ds);
}

// Where an event's data lies and what describes it, for the copy back.
struct EventData {
  const TypeDesc *td = nullptr;
  uInt8 *data = nullptr;
};

// The bytes of a built-in record after its header: its kind's descriptor
// less the header, 0 for kinds without one.
int32 RecordDataSize(AbstractEvent *e) {
  const TypeDesc *td = EventRecordTD(e->Kind());
  return td ? DataSize(td) - int32(sizeof(EventRec)) : 0;
}

uInt8 *RecordData(AbstractEvent *e) { return reinterpret_cast<uInt8 *>(e->Record()) + sizeof(EventRec); }

// The parameter's type laid over the record's fields after the header
// reads and writes handles only where the record holds them.
bool FitsRecord(const TypeDesc *td, AbstractEvent *e) { return EventDataFitsRecord(td, EventRecordTD(e->Kind())); }

// Value Change: old and new value into the first two elements.
void FillValueChange(ValueChangeEventRec &rec, const TypeDesc *td, uInt8 *dst) {
  td = TDPSkipNames(td);
  if (TDCode(td) != TypeCode::Cluster || TDCount(td) < 2 || !rec.td) {
    DWarn("CallEventCallbackVI: Value Change data wants a cluster of old and new value");
    return;
  }
  const UPtr values[2] = {rec.oldValue, rec.newValue};
  int32 n = 0;
  ForEachElement(td, [&](const TypeDesc *element, int32 offset) {
    if (values[n] && CopyDataConvert(rec.td, element, values[n], dst + offset, 0) != kErrNone)
      DWarn("CallEventCallbackVI: the value cannot become the parameter's type");
    return ++n == 2;
  });
}

// The event data in (position 5): 0, or 1 when the parameter's type does
// not match the record it would be read from.
MgErr FillEventData(const CallbackParams &p, AbstractEvent *e) {
  const TypeDesc *td = p.Type(kCallbackEventData);
  uInt8 *dst = static_cast<uInt8 *>(p.Data(kCallbackEventData));
  switch (e->Kind()) {
    case kEvRecValueChange:
      FillValueChange(static_cast<ValueChangeEvent *>(e)->Rec(), td, dst);
      return kErrNone;
    case kEvRecUserEvent: {
      UserEventRec &rec = static_cast<UserEvent *>(e)->Rec();
      const TypeDesc *own = rec.utype ? rec.utype->td : nullptr;
      if (own && rec.data && CopyDataConvert(own, td, rec.data, dst, 0) != kErrNone)
        DWarn("CallEventCallbackVI: the user event's data cannot become the parameter's type");
      return kErrNone;
    }
    case kEvRecAutomation:
      DWarn("CallEventCallbackVI: automation event arguments are not mapped");
      return kErrNone;
    default:
      // The record's fields after the header, read as the parameter's
      // type; a type larger than the record is refused rather than read
      // past it.
      if (DataSize(td) > RecordDataSize(e)) {
        DWarn("CallEventCallbackVI: event data parameter larger than the event");
        return kErrNone;
      }
      if (!FitsRecord(td, e)) {
        DWarn("CallEventCallbackVI: the event data parameter does not match the event's fields");
        return kErrArg;
      }
      if (CopyData(td, RecordData(e), dst) != kErrNone) DWarn("CallEventCallbackVI: event data not copied");
      return kErrNone;
  }
}

void PutI32(const CallbackParams &p, int32 i, int32 value) {
  if (CopyDataConvert(kI32Type, p.Type(i), &value, p.Data(i), 0) != kErrNone)
    DWarn("CallEventCallbackVI: Param %d - the word does not convert", int(i));
}

void Wire(const CallbackParams &p, int32 i) { p.entries[2 * i + 1] &= ~kParamNotWired; }

// The element of the cluster whose name equals name: its descriptor and
// offset; null when none.
const TypeDesc *NamedElement(const TypeDesc *cluster, ConstPStr name, int32 *at) {
  const TypeDesc *found = nullptr;
  ForEachElement(TDPSkipNames(cluster), [&](const TypeDesc *element, int32 offset) {
    const ConstPStr own = TDName(element);
    if (!own || !PStrEqual(own, name)) return false;
    found = element;
    *at = offset;
    return true;
  });
  return found;
}

// The event's data as the copy back sees it again after the run.
EventData EventDataOf(const CallbackParams &p, AbstractEvent *e) {
  switch (e->Kind()) {
    case kEvRecValueChange:
    case kEvRecAutomation:
      return {};
    case kEvRecUserEvent: {
      UserEventRec &rec = static_cast<UserEvent *>(e)->Rec();
      return {rec.utype ? rec.utype->td : nullptr, rec.data};
    }
    default:
      if (!p.Usable(kCallbackEventData) || DataSize(p.Type(kCallbackEventData)) > RecordDataSize(e) ||
          !FitsRecord(p.Type(kCallbackEventData), e))
        return {};
      return {p.Type(kCallbackEventData), RecordData(e)};
  }
}

}  // namespace

const TypeDesc *CallbackParams::Type(int32 i) const { return NthTDPtr(connectors, i); }

void *CallbackParams::Data(int32 i) const { return reinterpret_cast<void *>(uintptr_t(entries[2 * i])); }

bool CallbackParams::Usable(int32 i) const {
  return i < count && entries[2 * i] != 0 && TDCode(TDPSkipNames(Type(i))) != TypeCode::Void;
}

CallbackParams evo::CallbackParamsOf(void *proxyCaller) {
  CallbackParams p;
  const UHandle handle = proxyCaller ? *static_cast<UHandle *>(proxyCaller) : nullptr;
  const UPtr ds = handle ? *handle : nullptr;
  if (!ds) return p;
  uInt32 *table = DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE);
  const TypeDesc *fn = ConnectorsOf(ds);
  if (!table || !fn) return p;
  p.connectors = fn;
  p.count = TDCount(fn);
  p.entries = table + ZR_PTAB_ENTRIES / 4;
  return p;
}

MgErr evo::FillCallbackParams(const CallbackParams &p, const QueuedEvent &element, int32 userParam) {
  for (int32 i = 0; i < p.count; ++i) {
    p.entries[2 * i + 1] |= kParamNotWired;
    if (TDCode(TDPSkipNames(p.Type(i))) == TypeCode::Void) continue;
    const bool outputOnly = !(TerminalFlags(p.connectors, i) & kTerminalInput);
    if (outputOnly != (i <= kCallbackLastOutput)) DWarn("CallEventCallbackVI: Param %d - tdIndOnlyMask wrong", int(i));
  }
  if (p.Usable(kCallbackUserParam)) {
    PutI32(p, kCallbackUserParam, userParam);
    Wire(p, kCallbackUserParam);
  }
  AbstractEvent *e = element.event.get();
  if (!e) return kErrNone;
  if (p.Usable(kCallbackEventData)) {
    if (MgErr err = FillEventData(p, e)) return err;
    Wire(p, kCallbackEventData);
  }
  if (p.Usable(kCallbackReference)) {
    PutI32(p, kCallbackReference, element.ref);
    Wire(p, kCallbackReference);
  }
  if (p.Usable(kCallbackCommonData)) {
    // Source, type, time stamp and reference: the header from m_eSource on,
    // plain words, which a type holding handles would take for handles.
    const TypeDesc *td = p.Type(kCallbackCommonData);
    constexpr int32 kCommonSize = int32(sizeof(EventRec) - offsetof(EventRec, m_eSource));
    if (DataSize(td) > kCommonSize || TDHasHandles(td, 0) || CopyData(td, reinterpret_cast<uInt8 *>(e->Record()) + offsetof(EventRec, m_eSource),
                                                    p.Data(kCallbackCommonData)) != kErrNone)
      DWarn("CallEventCallbackVI: common event data not copied");
    Wire(p, kCallbackCommonData);
  }
  if (p.Usable(kCallbackEventDataOut)) Wire(p, kCallbackEventDataOut);
  return kErrNone;
}

int32 evo::CopyBackCallbackOutput(const CallbackParams &p, const QueuedEvent &element) {
  if (!p.Usable(kCallbackEventDataOut)) return 0;
  const TypeDesc *out = TDPSkipNames(p.Type(kCallbackEventDataOut));
  const uInt8 *outData = static_cast<const uInt8 *>(p.Data(kCallbackEventDataOut));
  AbstractEvent *e = element.event.get();
  const EventData target = e ? EventDataOf(p, e) : EventData{};
  if (target.td && TDCode(out) == TypeCode::Cluster && TDCode(TDPSkipNames(target.td)) == TypeCode::Cluster) {
    ForEachElement(out, [&](const TypeDesc *element, int32 offset) {
      const ConstPStr name = TDName(element);
      int32 at = 0;
      const TypeDesc *into = name ? NamedElement(target.td, name, &at) : nullptr;
      if (into && CopyDataConvert(element, into, outData + offset, target.data + at, 0) != kErrNone)
        DWarn("CallEventCallbackVI: an output element does not convert into the event");
      return false;
    });
  }
  return outData[0] != 0;
}
