// The engine's waveform objects: making them, the three slots every table
// shares (query interface, add reference, release), and the tables by
// type number.
//
// An object is a 24-byte DS pointer block over a value: either the
// caller's (ownership 2: releasing the object leaves the value) or one it
// made itself (ownership 4: the last release disposes the value too).
// Query interface answers the object itself without counting, so a
// holder releases an object once whichever interface it asked for.
#include <cstring>

#include "data/convert/convert_internal.h"
#include "data/waveform/waveform_internal.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

const ZrGuid kWaveformInterfaceId = {0x252AC410, 0x8993, 0x45F0, {0x84, 0xBE, 0x7F, 0xC9, 0x3D, 0xFD, 0x8A, 0x93}};
const ZrGuid kWaveformArrayInterfaceId = {0x252AC415, 0x8993, 0x45F0,
                                          {0x84, 0xBE, 0x7F, 0xC9, 0x3D, 0xFD, 0x8A, 0x93}};

namespace {

bool SameId(const ZrGuid &a, const ZrGuid &b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
         std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

// Empties and frees a value the object made.
void DisposeValue(const TypeDesc *td, void *data) {
  uInt8 *bytes = static_cast<uInt8 *>(data);
  DeflateData(td, bytes, bytes + DataSize(td));
  DSDisposePtr(static_cast<UPtr>(data));
}

WaveformComObject *NewChecked(const void *table, const TypeDesc *td, void *data, int32 kind) {
  if (!kind) {
    DInternalWarn("Waveform object of a type without a waveform element kind");
    return nullptr;
  }
  return NewObject(table, td, data, kWaveformWrapsValue, kind);
}

}  // namespace

WaveformComObject *NewObject(const void *table, const TypeDesc *td, void *data, int32 ownership, int32 kind) {
  auto *object = reinterpret_cast<WaveformComObject *>(DSNewPtr(sizeof(WaveformComObject)));
  if (object) *object = {{table}, 1, td, data, ownership, kind};
  return object;
}

int32 WaveformQueryInterface(WaveformCom *self, const ZrGuid *id, void **out) {
  if (!out) return kHrFailed;
  *out = nullptr;
  if (!self || !id) return kHrFailed;
  const WaveformComObject *object = ObjectOf(self);
  if ((SameId(*id, kWaveformInterfaceId) && KindOfWaveformTD(object->td)) ||
      (SameId(*id, kWaveformArrayInterfaceId) && KindOfWaveformArrayTD(object->td))) {
    *out = self;
    return 0;
  }
  return kHrFailed;
}

int32 WaveformAddRef(WaveformCom *self) { return ++ObjectOf(self)->refCount; }

int32 WaveformRelease(WaveformCom *self) {
  WaveformComObject *object = ObjectOf(self);
  const int32 before = object->refCount;
  // A count already used up is not taken below zero.
  if (before <= 0) {
    DWarn("Too many releases called.");
    return before;
  }
  if (--object->refCount > 0) return before;
  switch (object->ownership) {
    case kWaveformOwnsValue:
      DisposeValue(object->td, object->data);
      [[fallthrough]];
    case kWaveformWrapsValue:
      DSDisposePtr(reinterpret_cast<UPtr>(object));
      break;
    default:
      DWarn("Too many releases called.");
  }
  return before;
}

int32 WaveformUnsupported(WaveformCom *) {
  DInternalWarn("Waveform object: this slot is not supported");
  return kHrFailed;
}

WaveformComObject *NewWaveformObject(const TypeDesc *td, void *data) {
  return NewChecked(&WaveformMethodTable(), td, data, KindOfWaveformTD(td));
}

WaveformComObject *NewWaveformArrayObject(const TypeDesc *arrayTd, void *data) {
  return NewChecked(&WaveformArrayMethodTable(), arrayTd, data, KindOfWaveformArrayTD(arrayTd));
}

int32 CreateWaveformComObject(WaveformCom **out, int32 flavour, int32 arrayFlag) {
  if (!out) return kHrFailed;
  *out = nullptr;
  const MeasureTypeInfo *record = MeasureTypeRecord(flavour);
  const int32 kind = WaveformKindOfFlavour(flavour);
  if (!record || !kind) return kHrFailed;
  const TypeDesc *td = arrayFlag ? record->ArrayTD() : record->ElementTD();
  void *data = DSNewPClr(size_t(DataSize(td)));
  if (!data) return kHrOutOfMemory;
  if (const MgErr err = InflateDefData(td, data)) {
    DisposeValue(td, data);
    return HResultOfMgErr(err);
  }
  const void *table = arrayFlag ? static_cast<const void *>(&WaveformArrayMethodTable()) : &WaveformMethodTable();
  WaveformComObject *object = NewObject(table, td, data, kWaveformOwnsValue, kind);
  if (!object) {
    DisposeValue(td, data);
    return kHrOutOfMemory;
  }
  *out = &object->com;
  return 0;
}

const void *WaveformComVTable(int32 type) {
  switch (type) {
    case 1: return &WaveformMethodTable();
    case 2: return &WaveformArrayMethodTable();
    case 3: return &WaveformViewMethodTable();
    default:
      DInternalWarn("WaveformComVTable: no method table of type %d", int(type));
      return nullptr;
  }
}

int32 IsEngineWaveformObject(const WaveformCom *object) {
  if (!object || !object->operations) return 0;
  return static_cast<const WaveformOps *>(object->operations)->QueryInterface == WaveformQueryInterface;
}
