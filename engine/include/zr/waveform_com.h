// Waveform values seen through COM-style objects.
//
// Outside components (the data-sharing client, built shared libraries)
// read and write the engine's waveforms through small reference-counted
// objects whose first word points to a method table: a waveform, an array
// of waveforms, and a one-element array view of a single waveform. Slots 0
// to 2 of every table are query interface, add reference and release;
// results are HRESULTs. Waveforms travel in bulk through two info records,
// whose layouts are fixed byte for byte because outside objects fill them
// too. Two exported conversions move waveforms between engine data and any
// object that implements the same tables, engine-made or not.
#pragma once

#include <cstddef>

#include "zr/network.h"
#include "zr/time.h"
#include "zr/type_desc.h"

// HRESULTs of these objects: engine result 0 is 0, 2 (no memory)
// kHrOutOfMemory, anything else kHrFailed.
constexpr int32 kHrFailed = int32(0x80004005u);
constexpr int32 kHrOutOfMemory = int32(0x8007000Eu);
int32 HResultOfMgErr(MgErr err);

// Element kinds: the COM element type of a waveform, by measurement
// flavour. 0 stands for a flavour that has none.
enum : int32 {
  kWaveformKindAny = 1,  // accepted by the array's set-size slot
  kWaveformKindSGL = 5,
  kWaveformKindDBL = 6,
  kWaveformKindI8 = 7,
  kWaveformKindI16 = 8,
  kWaveformKindI32 = 9,
  kWaveformKindDigitalWaveform = 10,
  kWaveformKindDigitalData = 11,
  kWaveformKindEXT = 12,
  kWaveformKindU8 = 13,
  kWaveformKindU16 = 14,
  kWaveformKindU32 = 15,
};
int32 WaveformKindOfFlavour(int32 flavour);

// The interface identifiers that query interface accepts.
extern const ZrGuid kWaveformInterfaceId;       // {252AC410-8993-45F0-84BE-7FC93DFD8A93}
extern const ZrGuid kWaveformArrayInterfaceId;  // {252AC415-8993-45F0-84BE-7FC93DFD8A93}

// Any object that implements these interfaces: its first word is its
// method table. The engine's own objects are WaveformComObject.
struct WaveformCom {
  const void *operations;
};

// Info record, read through slot 4 and written through slot 5 of the
// waveform interface (56 bytes, little-endian).
struct WaveformInfoRecord {
  double dt;
  double t0;            // seconds since the time-stamp epoch
  int32 flags;          // on input, kWaveformInfoResizeY asks for Y to be resized to count first
  int32 count;          // Y samples
  int32 kind;           // element kind
  void *samples;        // the Y samples
  int32 eight;          // always 8
  int32 errorCode;
  WaveformCom *source;  // the object the record was read from; null after a bulk read
  int32 four;           // always 4
  int32 zero[2];
};
static_assert(sizeof(WaveformInfoRecord) == 56);
static_assert(offsetof(WaveformInfoRecord, t0) == 8 && offsetof(WaveformInfoRecord, flags) == 16 &&
              offsetof(WaveformInfoRecord, count) == 20 && offsetof(WaveformInfoRecord, kind) == 24 &&
              offsetof(WaveformInfoRecord, samples) == 28 && offsetof(WaveformInfoRecord, eight) == 32 &&
              offsetof(WaveformInfoRecord, errorCode) == 36 && offsetof(WaveformInfoRecord, source) == 40 &&
              offsetof(WaveformInfoRecord, four) == 44 && offsetof(WaveformInfoRecord, zero) == 48);
constexpr int32 kWaveformInfoResizeY = 0x1000;

// Info record 2, read through slot 18 and written through slot 19 (60
// bytes). For digital kinds the counts are the rows and columns of the
// digital data's byte array and samples points at its bytes.
struct WaveformInfoRecord2 {
  QJTime t0;
  double dt;            // digital data reports 1.0
  int32 four;           // always 4
  int32 argument;       // the reader's argument
  int32 count;          // Y samples, or rows
  int32 columns;        // 1, or columns
  int32 kind;           // element kind
  void *samples;
  int32 zero;
  int32 errorCode;      // 0 when read; applied when written
  WaveformCom *source;  // the object the record was read from; null after a bulk read
};
static_assert(sizeof(WaveformInfoRecord2) == 60);
static_assert(offsetof(WaveformInfoRecord2, dt) == 16 && offsetof(WaveformInfoRecord2, four) == 24 &&
              offsetof(WaveformInfoRecord2, argument) == 28 && offsetof(WaveformInfoRecord2, count) == 32 &&
              offsetof(WaveformInfoRecord2, columns) == 36 && offsetof(WaveformInfoRecord2, kind) == 40 &&
              offsetof(WaveformInfoRecord2, samples) == 44 && offsetof(WaveformInfoRecord2, zero) == 48 &&
              offsetof(WaveformInfoRecord2, errorCode) == 52 && offsetof(WaveformInfoRecord2, source) == 56);

// The waveform interface (22 slots). Attribute names are C strings.
struct WaveformOps {
  int32 (*QueryInterface)(WaveformCom *self, const ZrGuid *id, void **out);
  int32 (*AddRef)(WaveformCom *self);
  int32 (*Release)(WaveformCom *self);  // answers the count before the call
  int32 (*SetYCount)(WaveformCom *self, int32 count);
  int32 (*ReadInfo)(WaveformCom *self, int32 flags, WaveformInfoRecord *record);  // DBL and I16 only
  int32 (*WriteInfo)(WaveformCom *self, const WaveformInfoRecord *record);  // t0, dt, error code
  int32 (*SetErrorCode)(WaveformCom *self, int32 code);  // status = code < 0
  int32 (*GetFour)(WaveformCom *self, int32 *out);
  int32 (*RemoveAttribute)(WaveformCom *self, const char *name);
  int32 (*SetStringAttribute)(WaveformCom *self, const char *name, const char *value);
  int32 (*GetStringAttribute)(WaveformCom *self, const char *name, char *buffer, int32 size);
  int32 (*SetI32Attribute)(WaveformCom *self, const char *name, int32 value);
  int32 (*GetI32Attribute)(WaveformCom *self, const char *name, int32 *value);
  int32 (*SetDBLAttribute)(WaveformCom *self, const char *name, double value);
  int32 (*GetDBLAttribute)(WaveformCom *self, const char *name, double *value);
  int32 (*SetBooleanAttribute)(WaveformCom *self, const char *name, int32 value);  // stored as 0 or 1
  int32 (*GetBooleanAttribute)(WaveformCom *self, const char *name, int32 *value);
  int32 (*SetDigitalSize)(WaveformCom *self, int32 rows, int32 columns, int32 flags);
  int32 (*ReadInfo2)(WaveformCom *self, int32 argument, WaveformInfoRecord2 *record);
  int32 (*WriteInfo2)(WaveformCom *self, const WaveformInfoRecord2 *record);
  // Numeric arrays of an element kind; a get without buffer answers the
  // count in *count, with one it copies at most *count elements and
  // answers how many it copied.
  int32 (*SetNumericArrayAttribute)(WaveformCom *self, const char *name, int32 kind, const void *buffer,
                                    int32 count);
  int32 (*GetNumericArrayAttribute)(WaveformCom *self, const char *name, int32 kind, void *buffer, int32 *count);
};
static_assert(sizeof(WaveformOps) == 22 * 4);

// The waveform-array interface (13 slots). Bulk operations work on the
// first count elements.
struct WaveformArrayOps {
  int32 (*QueryInterface)(WaveformCom *self, const ZrGuid *id, void **out);
  int32 (*AddRef)(WaveformCom *self);
  int32 (*Release)(WaveformCom *self);
  int32 (*Count)(WaveformCom *self, int32 *count);
  int32 (*Item)(WaveformCom *self, int32 index, WaveformCom **item);  // a new waveform object over the element
  int32 (*Unsupported5)(WaveformCom *self);
  // kind 1 or the elements' kind; yLength >= 0 also resizes every Y.
  int32 (*SetSize)(WaveformCom *self, int32 kind, int32 count, int32 yLength);
  int32 (*Clear)(WaveformCom *self);
  int32 (*Unsupported8)(WaveformCom *self);
  int32 (*ReadInfos)(WaveformCom *self, int32 count, WaveformInfoRecord *records);
  int32 (*WriteInfos)(WaveformCom *self, int32 count, const WaveformInfoRecord *records);
  int32 (*ReadInfos2)(WaveformCom *self, int32 count, WaveformInfoRecord2 *records);
  int32 (*WriteInfos2)(WaveformCom *self, int32 count, const WaveformInfoRecord2 *records);
};
static_assert(sizeof(WaveformArrayOps) == 13 * 4);

// The one-element view of a waveform (9 slots).
struct WaveformViewOps {
  int32 (*QueryInterface)(WaveformCom *self, const ZrGuid *id, void **out);
  int32 (*AddRef)(WaveformCom *self);
  int32 (*Release)(WaveformCom *self);
  int32 (*Count)(WaveformCom *self, int32 *count);  // always 1
  int32 (*Item)(WaveformCom *self, int32 index, WaveformCom **item);  // index 0 only
  int32 (*Unsupported5)(WaveformCom *self);
  int32 (*Resize)(WaveformCom *self, int32 kind, int32 yLength);  // kind 1 resizes Y
  int32 (*Unsupported7)(WaveformCom *self);
  int32 (*SetErrorCode)(WaveformCom *self, int32 code);
};
static_assert(sizeof(WaveformViewOps) == 9 * 4);

// Ownership of the value an engine object works on.
enum : int32 {
  kWaveformWrapsValue = 2,  // the caller's value: releasing the object leaves it
  kWaveformOwnsValue = 4,   // made by the object: released with it
};

// The engine's object: one 24-byte DS pointer block.
struct WaveformComObject {
  WaveformCom com;       // one of the three method tables
  int32 refCount;        // 1 at creation
  const TypeDesc *td;    // of the value: a waveform, or an array of waveforms
  void *data;            // the value
  int32 ownership;
  int32 kind;            // element kind of the waveform (of the array's elements)
};
static_assert(sizeof(WaveformComObject) == 24);

// Objects of ownership 2 over the caller's value; null without memory or
// for a descriptor that is no waveform (array) of an element kind.
WaveformComObject *NewWaveformObject(const TypeDesc *td, void *data);
WaveformComObject *NewWaveformArrayObject(const TypeDesc *arrayTd, void *data);
// A new object of ownership 4 owning a default value of the flavour (an
// array of it with arrayFlag set); kHrOutOfMemory, or kHrFailed for a
// flavour without an element kind.
int32 CreateWaveformComObject(WaveformCom **out, int32 flavour, int32 arrayFlag);
// The method table of the waveform (1), waveform-array (2) or one-element
// view (3) interface; null for any other type (reported).
const void *WaveformComVTable(int32 type);
// 1 when the object's query-interface entry is the engine's own.
int32 IsEngineWaveformObject(const WaveformCom *object);

// Modes of the exported conversions.
enum : int32 { kWaveformConvertOne = 0, kWaveformConvertArray = 1 };
// A waveform (array) object into engine data of descriptor td, and engine
// data into such an object; HRESULTs.
ZR_EXPORT int32 BldDllConvertQJCOMToZRData(WaveformCom *object, const TypeDesc *td, void *data, int32 mode);
ZR_EXPORT int32 BldDllConvertZRDataToQJCOM(void *data, const TypeDesc *td, WaveformCom *object, int32 mode);

// Compiled code's check of the time steps of two sides of DBL waveforms
// (see waveform_steps.cpp). Each argument points at its data: an array
// argument at the array handle, a single waveform at the waveform; flags
// bits 0 and 1 tell which of the first two are arrays, the third always
// is. With kStepsCompare: kErrWaveformStepsDiffer when a pair of dt values
// does not agree; without: the envelope copy from the second side into
// the third. Otherwise the first copy error, or 0.
constexpr MgErr kErrWaveformStepsDiffer = -1802;
enum : int32 {
  kStepsFirstIsArray = 0x1,
  kStepsSecondIsArray = 0x2,
  kStepsCompare = 0x4,
};
MgErr CheckWaveformSteps(void *first, void *second, void *third, int32 flags);
