// The waveform objects' shared pieces: the parts of a waveform value by
// element kind, the objects' common slots, and the method tables.
#pragma once

#include "zr/variant.h"
#include "zr/waveform_com.h"

// Where the parts of one waveform value lie, by element kind. Waveform
// values are packed clusters: an analog waveform is {t0 stamp at 0, dt at
// 16, Y handle at 24, error {status at 28, code at 29, source at 33},
// attributes at 37}; a digital waveform holds the two handles of its
// digital data at 24 and 28, so its error starts at 32 and its attributes
// lie at 41; digital data is only {transitions at 0, data at 4}. Parts a
// kind lacks are null. Most parts lie at odd offsets: read and write them
// with LoadField and StoreField.
struct WaveformParts {
  uInt8 *t0 = nullptr;
  uInt8 *dt = nullptr;
  uInt8 *y = nullptr;            // analog kinds: the Y array handle
  uInt8 *digitalData = nullptr;  // digital kinds: the handle of the 2-D array of bytes
  uInt8 *error = nullptr;        // status byte, then code, then source
  uInt8 *attributes = nullptr;   // the variant pointer
};
WaveformParts PartsOf(int32 kind, void *value);

bool IsAnalogKind(int32 kind);
// The numeric type code of an analog kind's samples; 0 for other kinds.
int32 TypeCodeOfKind(int32 kind);
// The element kind of a waveform descriptor, or of an array of them; 0
// when it has none.
int32 KindOfWaveformTD(const TypeDesc *td);
int32 KindOfWaveformArrayTD(const TypeDesc *arrayTd);

// Y := count samples (analog kinds).
[[nodiscard]] MgErr SetYCount(int32 kind, void *value, int32 count);
// Code stored, status = code < 0 (kinds with an error cluster).
[[nodiscard]] MgErr SetErrorCode(int32 kind, void *value, int32 code);
int32 ErrorCodeOf(int32 kind, void *value);

// The info records of one waveform value. A read record's source is null
// (the object layer names itself there); writing ignores it.
[[nodiscard]] MgErr ReadInfo(int32 kind, void *value, int32 flags, WaveformInfoRecord *record);
[[nodiscard]] MgErr WriteInfo(int32 kind, void *value, const WaveformInfoRecord *record);
[[nodiscard]] MgErr ReadInfo2(int32 kind, void *value, int32 argument, WaveformInfoRecord2 *record);
[[nodiscard]] MgErr WriteInfo2(int32 kind, void *value, const WaveformInfoRecord2 *record);

// The engine object behind an interface pointer.
inline WaveformComObject *ObjectOf(WaveformCom *self) { return reinterpret_cast<WaveformComObject *>(self); }
// A new object over a value, with the given table; null without memory.
WaveformComObject *NewObject(const void *table, const TypeDesc *td, void *data, int32 ownership, int32 kind);

// Slots 0-2 of every table.
int32 WaveformQueryInterface(WaveformCom *self, const ZrGuid *id, void **out);
int32 WaveformAddRef(WaveformCom *self);
int32 WaveformRelease(WaveformCom *self);
// The slot of a table that is not supported: reported, kHrFailed.
int32 WaveformUnsupported(WaveformCom *self);

// The attribute slots of the waveform interface (8-16, 20 and 21).
int32 RemoveAttributeSlot(WaveformCom *self, const char *name);
int32 SetStringAttributeSlot(WaveformCom *self, const char *name, const char *value);
int32 GetStringAttributeSlot(WaveformCom *self, const char *name, char *buffer, int32 size);
int32 SetI32AttributeSlot(WaveformCom *self, const char *name, int32 value);
int32 GetI32AttributeSlot(WaveformCom *self, const char *name, int32 *value);
int32 SetDBLAttributeSlot(WaveformCom *self, const char *name, double value);
int32 GetDBLAttributeSlot(WaveformCom *self, const char *name, double *value);
int32 SetBooleanAttributeSlot(WaveformCom *self, const char *name, int32 value);
int32 GetBooleanAttributeSlot(WaveformCom *self, const char *name, int32 *value);
int32 SetNumericArrayAttributeSlot(WaveformCom *self, const char *name, int32 kind, const void *buffer, int32 count);
int32 GetNumericArrayAttributeSlot(WaveformCom *self, const char *name, int32 kind, void *buffer, int32 *count);

// Arrays of waveforms (data points at the array handle): the element
// count, element index, and a resize whose new elements hold the
// waveform default.
int32 WaveformArrayCount(const void *data);
uInt8 *WaveformArrayElement(const TypeDesc *arrayTd, void *data, int32 index);
[[nodiscard]] MgErr ResizeWaveformArray(const TypeDesc *arrayTd, void *data, int32 count);

const WaveformOps &WaveformMethodTable();
const WaveformArrayOps &WaveformArrayMethodTable();
const WaveformViewOps &WaveformViewMethodTable();
