// The waveform-array interface over an array of waveforms, and the
// one-element array view of a single waveform.
#include "data/layout/layout.h"
#include "data/waveform/waveform_internal.h"
#include "zr/data_size.h"
#include "zr/typed_data.h"

// Serves an array of waveforms through a table of slots, and a single waveform through a second
// table as if it were an array of one. The array slots reach the data through the count, element
// and resize functions here, which the conversion code also calls directly. Item slots make a
// waveform object for one element, and the bulk slots share one loop that hands each element to
// the info-record functions. Engine errors become HRESULT codes as they leave a slot.
int32 WaveformArrayCount(const void *data) {
  const UHandle h = LoadHandle(data);
  return h ? LoadField<int32>(*h) : 0;
}

// Neither the index nor a null handle is checked, so callers test the range first. Elements start
// right after the 4-byte count: at 24 bytes each, index 2 lies at 4 + 48 = 52. A resize may move
// the block, so take the address again afterwards.
uInt8 *WaveformArrayElement(const TypeDesc *arrayTd, void *data, int32 index) {
  return *LoadHandle(data) + 4 + index * DataSize(TDPArrayElement(arrayTd));
}

MgErr ResizeWaveformArray(const TypeDesc *arrayTd, void *data, int32 count) {
  TypeDesc *element = const_cast<TypeDesc *>(TDPArrayElement(arrayTd));
  UHandle h = LoadHandle(data);
  const MgErr err = SetArraySzAndInflateNewElt(&element, 0, 1, &h, count);
  // The handle is stored back on failure too, because the call receives its address and may have
  // replaced it.
  StoreHandle(data, h);
  // The new count is written only after the resize worked. A null handle already reads as 0
  // elements.
  if (!err && h) StoreField(*h, count);
  return err;
}

namespace {

bool InRange(const WaveformComObject *o, int32 index) {
  return index >= 0 && index < WaveformArrayCount(o->data);
}

// *item is left alone on failure, so the item slots clear it before they call.
int32 NewItem(const TypeDesc *td, void *value, int32 kind, WaveformCom **item) {
  WaveformComObject *made = NewObject(&WaveformMethodTable(), td, value, kWaveformWrapsValue, kind);
  if (!made) return kHrOutOfMemory;
  *item = &made->com;
  return 0;
}

// The array interface.

int32 ArrayCountSlot(WaveformCom *self, int32 *count) {
  if (!count) return kHrFailed;
  *count = WaveformArrayCount(ObjectOf(self)->data);
  return 0;
}

int32 ArrayItemSlot(WaveformCom *self, int32 index, WaveformCom **item) {
  if (!item) return kHrFailed;
  *item = nullptr;
  WaveformComObject *o = ObjectOf(self);
  if (!InRange(o, index)) return kHrFailed;
  return NewItem(TDPArrayElement(o->td), WaveformArrayElement(o->td, o->data, index), o->kind, item);
}

int32 ArraySetSizeSlot(WaveformCom *self, int32 kind, int32 count, int32 yLength) {
  WaveformComObject *o = ObjectOf(self);
  const bool resizesY = yLength >= 0;
  // A negative yLength leaves the samples alone. All the checks come before the resize, so a
  // refused call changes nothing.
  if ((kind != kWaveformKindAny && kind != o->kind) || count < 0 ||
      (resizesY && o->kind != kWaveformKindDBL && o->kind != kWaveformKindI16))
    return kHrFailed;
  MgErr err = ResizeWaveformArray(o->td, o->data, count);
  // Stops at the first failure; the array then keeps its new count, and the elements already
  // passed keep their new length.
  for (int32 i = 0; !err && resizesY && i < count; ++i)
    err = SetYCount(o->kind, WaveformArrayElement(o->td, o->data, i), yLength);
  return HResultOfMgErr(err);
}

int32 ArrayClearSlot(WaveformCom *self) {
  WaveformComObject *o = ObjectOf(self);
  return HResultOfMgErr(ResizeWaveformArray(o->td, o->data, 0));
}

// The bulk slots: the first count elements, one record each.
template <typename Record, typename Step>
int32 Bulk(WaveformCom *self, int32 count, Record *records, Step step) {
  WaveformComObject *o = ObjectOf(self);
  // count may be less than the array holds, and 0 is accepted with null records.
  if (count < 0 || count > WaveformArrayCount(o->data) || (count > 0 && !records)) return kHrFailed;
  for (int32 i = 0; i < count; ++i) {
    if (const MgErr err = step(o->kind, WaveformArrayElement(o->td, o->data, i), &records[i]))
      return HResultOfMgErr(err);
  }
  return 0;
}

// Bulk records are only written: what they held on input asks for nothing.
int32 ReadInfosSlot(WaveformCom *self, int32 count, WaveformInfoRecord *records) {
  return Bulk(self, count, records, [](int32 kind, void *value, WaveformInfoRecord *r) {
    // ReadInfo resizes the samples when the resize flag is set on input, so a leftover bit in the
    // caller's record would change the waveform.
    r->flags = 0;
    return ReadInfo(kind, value, 0, r);
  });
}

int32 WriteInfosSlot(WaveformCom *self, int32 count, const WaveformInfoRecord *records) {
  return Bulk(self, count, records, WriteInfo);
}

int32 ReadInfos2Slot(WaveformCom *self, int32 count, WaveformInfoRecord2 *records) {
  return Bulk(self, count, records, [](int32 kind, void *value, WaveformInfoRecord2 *r) {
    // ReadInfo2 takes nothing from the record, so there is no flag to clear first.
    return ReadInfo2(kind, value, 0, r);
  });
}

int32 WriteInfos2Slot(WaveformCom *self, int32 count, const WaveformInfoRecord2 *records) {
  return Bulk(self, count, records, WriteInfo2);
}

// Slots are reached by position, so the order is part of the interface and unsupported ones must
// keep their place.
const WaveformArrayOps kArrayTable = {
    WaveformQueryInterface, WaveformAddRef,  WaveformRelease,     ArrayCountSlot, ArrayItemSlot,
    WaveformUnsupported,    ArraySetSizeSlot, ArrayClearSlot,     WaveformUnsupported,
    ReadInfosSlot,          WriteInfosSlot,   ReadInfos2Slot,     WriteInfos2Slot,
};

// The one-element view: the waveform is its only element.

int32 ViewCountSlot(WaveformCom *, int32 *count) {
  if (!count) return kHrFailed;
  *count = 1;
  return 0;
}

int32 ViewItemSlot(WaveformCom *self, int32 index, WaveformCom **item) {
  if (!item) return kHrFailed;
  *item = nullptr;
  if (index != 0) return kHrFailed;
  WaveformComObject *o = ObjectOf(self);
  return NewItem(o->td, o->data, o->kind, item);
}

int32 ViewResizeSlot(WaveformCom *self, int32 kind, int32 yLength) {
  WaveformComObject *o = ObjectOf(self);
  // Even the waveform's own kind is refused here, which the array's size slot would accept.
  if (kind != kWaveformKindAny) return kHrFailed;
  return HResultOfMgErr(SetYCount(o->kind, o->data, yLength));
}

int32 ViewSetErrorCodeSlot(WaveformCom *self, int32 code) {
  WaveformComObject *o = ObjectOf(self);
  return HResultOfMgErr(SetErrorCode(o->kind, o->data, code));
}

// Slots 0 to 4 line up with the array table; slot 6 takes different arguments there.
const WaveformViewOps kViewTable = {
    WaveformQueryInterface, WaveformAddRef,      WaveformRelease,     ViewCountSlot,        ViewItemSlot,
    WaveformUnsupported,    ViewResizeSlot,      WaveformUnsupported, ViewSetErrorCodeSlot,
};

}  // namespace

const WaveformArrayOps &WaveformArrayMethodTable() { return kArrayTable; }
const WaveformViewOps &WaveformViewMethodTable() { return kViewTable; }
