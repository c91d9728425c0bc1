// Radio Buttons keep a byte per button beside their value: the value data
// holds the handle of the buttons' values and that of their defaults, each
// {i32 count, count bytes}. Both come through the data space of a stored
// heap, so each handle is checked to be a live handle holding its count
// before a byte of it is read or written. A button's data is its byte in
// the first list for the current-value kinds, in the second for the
// others.
#include <cstring>

#include "data/arrays/panel_data_pointers.h"
#include "data/type_heap/type_heap.h"
#include "panel/objects/panel_heap_checks.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/panel_display.h"
#include "zr/panel_radio.h"
#include "zr/type_desc.h"

using namespace panelobj;

namespace {

// The two handles of the radio's value data; null when there is none.
UHandle *RadioLists(ObjHeap heap, int32 radio) {
  if (!HoldsRecord(heap, radio, sizeof(PanelRadioButtons))) return nullptr;
  const int32 offset = PanelRecord<PanelRadioButtons>(heap, radio)->values.dsOffset;
  return reinterpret_cast<UHandle *>(FPHeapDataPtr(heap, offset, 2 * int32(sizeof(UHandle))));
}

// The size of a live handle of either zone, -1 for anything else.
int32 LiveHandleSize(UHandle h) {
  if (!h) return -1;
  if (DSIsHandle(h)) return DSGetHandleSize(h);
  if (AZIsHandle(h)) return AZGetHandleSize(h);
  return -1;
}

// The buttons' bytes of a list and their count; null when the list is no
// counted array within its handle.
uInt8 *ListBytes(UHandle list, int32 *count) {
  const int32 size = LiveHandleSize(list);
  if (size < 4) return nullptr;
  int32 n;
  std::memcpy(&n, *list, 4);
  if (n < 0 || n > size - 4) return nullptr;
  *count = n;
  return reinterpret_cast<uInt8 *>(*list) + 4;
}

bool ZeroIsNone(ObjHeap heap, int32 radio) {
  return HoldsRecord(heap, radio, kOwnedRecord) && (PanelRecord<PanelPart>(heap, radio)->flags & kRadioValueZeroIsNone);
}

}  // namespace

int32 RadioValueToIndex(ObjHeap heap, int32 radio, int32 value) {
  return ZeroIsNone(heap, radio) ? value - 1 : value;
}

void RadioSetButtons(ObjHeap heap, int32 radio, int32 list, int32 value) {
  if (list != kRadioValueList && list != kRadioDefaultList) {
    DPrintf("RadioSetButtons: bad list %ld", long(list));
    return;
  }
  UHandle *lists = RadioLists(heap, radio);
  int32 count = 0;
  uInt8 *buttons = lists ? ListBytes(lists[list], &count) : nullptr;
  if (!buttons || count == 0) return;
  int32 index = RadioValueToIndex(heap, radio, value);
  if (index >= count) {
    DPrintf("This should never happen as an enum");
    index = count - 1;
  }
  for (int32 i = 0; i < count; ++i) buttons[i] = i == index ? 1 : 0;
}

int32 RadioValueAt(ObjHeap heap, int32 radio, const void *data) {
  if (!data) return 0;
  const TypeDesc *type = HoldsRecord(heap, radio, sizeof(PanelDDO))
                             ? FindTypeIDTD(heap, PanelRecord<PanelDDO>(heap, radio)->typeId, 0)
                             : nullptr;
  const uInt8 code = type ? TDCode(type) : uInt8(TypeCode::EL);
  switch (code) {
    case TypeCode::EB:
    case TypeCode::U8:
      return *static_cast<const uInt8 *>(data);
    case TypeCode::I8:
      return *static_cast<const int8 *>(data);
    case TypeCode::EW:
    case TypeCode::U16: {
      uInt16 v;
      std::memcpy(&v, data, 2);
      return v;
    }
    case TypeCode::I16: {
      int16 v;
      std::memcpy(&v, data, 2);
      return v;
    }
    default: {
      int32 v;
      std::memcpy(&v, data, 4);
      return v;
    }
  }
}

int32 RadioClustDataPtr(ObjHeap heap, int32 radio, ObjArg childArg, ObjArg kindArg, ObjArg out, ObjArg, ObjArg) {
  if (out) *reinterpret_cast<UHandle *>(out) = nullptr;
  const int32 owner = OwnerHolding(heap, radio, kOwnedRecord);
  if (!owner || !oDataPtr(heap, owner, radio, kindArg, 0)) return 0;
  const int32 child = int32(childArg);
  if (child == 0) return oDataPtr(heap, owner, radio, kindArg, out);
  if (!HoldsRecord(heap, radio, sizeof(PanelRadioButtons))) return 0;
  const int32 elements = PanelRecord<PanelCluster>(heap, radio)->elements;
  const int32 position = ListCount(heap, elements) >= 0 ? ObjListIndexOf(heap, elements, child) : -1;
  UHandle *lists = RadioLists(heap, radio);
  if (position < 0 || !lists) return 0;
  const int32 kind = int32(kindArg);
  const bool current = kind == 0 || kind == 2 || kind == 3 || kind == 5 || kind == 7 || kind == 8;
  const UHandle list = lists[current ? kRadioValueList : kRadioDefaultList];
  int32 count = 0;
  uInt8 *buttons = ListBytes(list, &count);
  if (!buttons || position >= count) return 0;
  if (out) {
    *reinterpret_cast<UHandle *>(out) = list;
    return 4 + position;
  }
  return int32(reinterpret_cast<intptr_t>(buttons + position));
}
