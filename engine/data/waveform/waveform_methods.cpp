// The waveform interface: Y size, the info records, the error code and
// the digital data's size; the attribute slots live in their own file.
#include "data/layout/layout.h"
#include "data/waveform/waveform_internal.h"
#include "zr/debug.h"
#include "zr/typed_data.h"

namespace {

// HResultOfMgErr folds the result: a kind without Y samples or a negative count comes back as
// kHrFailed, memory trouble as kHrOutOfMemory.
int32 SetYCountSlot(WaveformCom *self, int32 count) {
  WaveformComObject *o = ObjectOf(self);
  return HResultOfMgErr(SetYCount(o->kind, o->data, count));
}

// A record is written back only to the object it was read from; one read
// in bulk names no object.
bool WrittenBackElsewhere(WaveformCom *self, const WaveformCom *source) {
  // A null source passes, so a record that names no object can be written to whichever object the
  // caller picks.
  if (!source || source == self) return false;
  DInternalWarn("Waveform info record written back to another object");
  return true;
}

int32 ReadInfoSlot(WaveformCom *self, int32 flags, WaveformInfoRecord *record) {
  WaveformComObject *o = ObjectOf(self);
  const MgErr err = ReadInfo(o->kind, o->data, flags, record);
  // The source is set only after a successful read and is what WriteInfoSlot later compares with
  // its own object. It is a plain pointer: no reference is added for it here.
  if (!err) record->source = self;
  return HResultOfMgErr(err);
}

int32 WriteInfoSlot(WaveformCom *self, const WaveformInfoRecord *record) {
  WaveformComObject *o = ObjectOf(self);
  // The check comes before any write, so a refused record leaves the value as it was. A null
  // record skips it and goes on to WriteInfo.
  if (record && WrittenBackElsewhere(self, record->source)) return kHrFailed;
  return HResultOfMgErr(WriteInfo(o->kind, o->data, record));
}

int32 SetErrorCodeSlot(WaveformCom *self, int32 code) {
  WaveformComObject *o = ObjectOf(self);
  return HResultOfMgErr(SetErrorCode(o->kind, o->data, code));
}

int32 GetFourSlot(WaveformCom *, int32 *out) {
  if (!out) return kHrFailed;
  *out = 4;
  return 0;
}

// Digital kinds: the byte array of the digital data becomes rows x columns.
int32 SetDigitalSizeSlot(WaveformCom *self, int32 rows, int32 columns, int32) {
  WaveformComObject *o = ObjectOf(self);
  const WaveformParts parts = PartsOf(o->kind, o->data);
  // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and slip under the
  // limit tested next.
  const int64 count = int64(rows) * columns;
  if (!parts.digitalData || rows < 0 || columns < 0 || count > kMaxArrayBytes) return kHrFailed;
  UHandle bytes = LoadHandle(parts.digitalData);
  const MgErr err = NumericArrayResize(TypeCode::U8, 2, &bytes, int32(count));
  // The resize works on a local copy of the handle, so the copy is stored before the error is
  // looked at; a handle created or replaced by the resize would otherwise be lost.
  StoreHandle(parts.digitalData, bytes);
  if (err) return HResultOfMgErr(err);
  // The resize is told only the total, so the two dimension sizes at the front of the block are
  // written here: for 3 x 8 it gets 24, then 3 goes to offset 0 and 8 to offset 4. A null handle
  // has no sizes to fill.
  if (bytes) {
    StoreField(*bytes, rows);
    StoreField(*bytes + 4, columns);
  }
  return 0;
}

int32 ReadInfo2Slot(WaveformCom *self, int32 argument, WaveformInfoRecord2 *record) {
  WaveformComObject *o = ObjectOf(self);
  const MgErr err = ReadInfo2(o->kind, o->data, argument, record);
  if (!err) record->source = self;
  return HResultOfMgErr(err);
}

int32 WriteInfo2Slot(WaveformCom *self, const WaveformInfoRecord2 *record) {
  WaveformComObject *o = ObjectOf(self);
  if (record && WrittenBackElsewhere(self, record->source)) return kHrFailed;
  return HResultOfMgErr(WriteInfo2(o->kind, o->data, record));
}

// Callers pick a method by its position, so the order is fixed: the digital size is slot 17, and
// the numeric array pair sits at 20 and 21, apart from the other attribute slots.
const WaveformOps kTable = {
    WaveformQueryInterface,       WaveformAddRef,           WaveformRelease,
    SetYCountSlot,                ReadInfoSlot,             WriteInfoSlot,
    SetErrorCodeSlot,             GetFourSlot,              RemoveAttributeSlot,
    SetStringAttributeSlot,       GetStringAttributeSlot,   SetI32AttributeSlot,
    GetI32AttributeSlot,          SetDBLAttributeSlot,      GetDBLAttributeSlot,
    SetBooleanAttributeSlot,      GetBooleanAttributeSlot,  SetDigitalSizeSlot,
    ReadInfo2Slot,                WriteInfo2Slot,           SetNumericArrayAttributeSlot,
    GetNumericArrayAttributeSlot,
};

}  // namespace

const WaveformOps &WaveformMethodTable() { return kTable; }
