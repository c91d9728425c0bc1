// The items of rings and combo boxes and the search of a value among
// them. Both keep their item values in private data in the VI's data
// space: a ring {item flags handle, item values handle}, a combo box {i32
// current item, item values handle}. The value list {i32 count, values
// aligned for the value type} comes from a stored VI, so its count is
// checked against its handle before a value is read: a list that does not
// fit counts as no item values.
#include <cstring>

#include "data/arrays/panel_data_pointers.h"
#include "data/type_heap/type_heap.h"
#include "panel/objects/panel_heap_checks.h"
#include "zr/data_compare.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/panel_core.h"
#include "zr/panel_rings.h"

using panelobj::HoldsRecord;

namespace {

constexpr uInt32 kSlideTextLabels = 0x100000;
constexpr int32 kRingPrivateSize = 8;   // two handles
constexpr int32 kComboPrivateSize = 8;  // current item, one handle
constexpr int16 kPartComboListPart = 8004;
constexpr int32 kComboListHeader = 12;  // begins with the item count
constexpr int32 kComboListRecord = 12;  // begins with the display text's handle

// The list part of a combo box keeps its private-data place right after
// its DataDisplayObject fields, as the controls with one place do.
struct ComboListPart {
  PanelDDO ddo;
  PanelDSPlace priv;
};
static_assert(offsetof(ComboListPart, priv) == 40);

// The combo box's list part's private data, holding its header and, when
// records > 0, that many records: null when there is no list part or the
// data space does not hold them.
UPtr ComboListData(ObjHeap heap, int32 combo, int32 records) {
  const int32 list = FindPart(heap, combo, kPartComboListPart, 0);
  if (!list || !HoldsRecord(heap, list, sizeof(ComboListPart))) return nullptr;
  return FPHeapDataPtr(heap, PanelRecord<ComboListPart>(heap, list)->priv.dsOffset,
                       kComboListHeader + records * kComboListRecord);
}

bool IsRing(ObjHeap heap, int32 object) {
  return HoldsRecord(heap, object, sizeof(PanelRing)) && ObjIsKindOf(heap, object, kClassRing);
}
bool IsCombo(ObjHeap heap, int32 object) {
  return HoldsRecord(heap, object, sizeof(PanelComboBox)) && ObjIsKindOf(heap, object, kClassComboBox);
}

// The value type of the object's items: the ring's own numeric type, or
// the combo box's string.
const TypeDesc *RingValueType(ObjHeap heap, int32 object) {
  return FindTypeIDTD(heap, PanelRecord<PanelDDO>(heap, object)->typeId, 0);
}

// The item-value handle's first value and the number of values that fit
// in it: 0 for a missing list, a count below 0 or past the handle.
int32 RingListed(UHandle items, const TypeDesc *type, int32 *first, int32 *size) {
  if (!items || !type || !DSIsHandle(items) || !*items) return 0;
  const int32 bytes = DSGetHandleSize(items);
  if (bytes < 4) return 0;
  const int32 count = *reinterpret_cast<const int32 *>(*items);
  *size = DataSize(type);
  *first = AlignDatum(type, 4);
  if (count <= 0 || *size <= 0 || *first > bytes) return 0;
  if (count > (bytes - *first) / *size) return 0;
  return count;
}

}  // namespace

UPtr RingPrivateData(ObjHeap heap, int32 ring) {
  if (!IsRing(heap, ring)) return nullptr;
  return FPHeapDataPtr(heap, PanelRecord<PanelRing>(heap, ring)->items.dsOffset, kRingPrivateSize);
}

UPtr ComboPrivateData(ObjHeap heap, int32 combo) {
  if (!IsCombo(heap, combo)) return nullptr;
  return FPHeapDataPtr(heap, PanelRecord<PanelComboBox>(heap, combo)->priv.dsOffset, kComboPrivateSize);
}

UHandle GetRingItems(ObjHeap heap, int32 object) {
  if (const UPtr ring = RingPrivateData(heap, object)) return reinterpret_cast<UHandle *>(ring)[1];
  if (const UPtr combo = ComboPrivateData(heap, object)) return *reinterpret_cast<UHandle *>(combo + 4);
  return nullptr;
}

int32 RingItemCount(ObjHeap heap, int32 object) {
  const UHandle items = GetRingItems(heap, object);
  int32 first = 0, size = 0;
  return items ? RingListed(items, RingValueType(heap, object), &first, &size) : 0;
}

int32 RingItemValuePtr(ObjHeap heap, int32 object, int32 index, UPtr *value) {
  *value = nullptr;
  const UHandle items = GetRingItems(heap, object);
  int32 first = 0, size = 0;
  const int32 count = items ? RingListed(items, RingValueType(heap, object), &first, &size) : 0;
  if (index < 0 || index >= count) return 0;
  *value = *items + first + index * size;
  return size;
}

int32 RingFindValue(ObjHeap heap, int32 object, const void *value) {
  const int32 count = RingItemCount(heap, object);
  if (count == 0) return -1;
  const TypeDesc *type = RingValueType(heap, object);
  // The search starts at the item shown, so that a value several items
  // carry resolves to the one already shown.
  int32 start = 0;
  const int32 text = FindPart(heap, object, kPartMultiLabel, 0);
  if (text && HoldsRecord(heap, text, sizeof(PanelMultiLabel))) {
    const int32 current = PanelRecord<PanelMultiLabel>(heap, text)->currentItem;
    if (current >= 0 && current < count) start = current;
  }
  for (int32 n = 0; n < count; ++n) {
    const int32 item = (start + n) % count;
    UPtr carried = nullptr;
    if (RingItemValuePtr(heap, object, item, &carried) && CompareData(type, carried, value) == 0) return item;
  }
  return -2;
}

int32 ComboListCount(ObjHeap heap, int32 combo) {
  if (!IsCombo(heap, combo)) return -1;
  const UPtr header = ComboListData(heap, combo, 0);
  if (!header) return -1;
  int32 count;
  std::memcpy(&count, header, 4);
  return count;
}

int32 ComboFindItem(ObjHeap heap, int32 combo, LStrHandle string, UPtr *record) {
  if (record) *record = nullptr;
  const int32 item = RingFindValue(heap, combo, &string);
  if (item < 0 || !IsCombo(heap, combo) || !FindPart(heap, combo, kPartComboListPart, 0)) return item;
  // The list part's count comes from a stored VI: an item past it, or
  // past what the data space holds, is not found.
  const int32 count = ComboListCount(heap, combo);
  if (item >= count) return -2;
  const UPtr list = ComboListData(heap, combo, item + 1);
  if (!list) return -2;
  if (record) *record = list + kComboListHeader + item * kComboListRecord;
  return item;
}

int32 GetRingObj(ObjHeap heap, int32 object, int32 *ring) {
  *ring = 0;
  if ((IsRing(heap, object) || IsCombo(heap, object)) && RingItemCount(heap, object) > 0) {
    *ring = object;
    return 1;
  }
  const bool slide = HoldsRecord(heap, object, sizeof(PanelSlide)) &&
                     (ObjIsKindOf(heap, object, kClassSlide) || ObjIsKindOf(heap, object, kClassKnob));
  if (!slide || !(PanelPartOf(heap, object)->flags & kSlideTextLabels)) return 0;
  const int32 text = FindPart(heap, object, kPartSlideNumericText, PanelRecord<PanelSlide>(heap, object)->activeThumb);
  if (!IsRing(heap, text)) return 0;
  *ring = text;
  return 1;
}
