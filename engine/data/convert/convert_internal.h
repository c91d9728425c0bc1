// The conversion family's shared pieces: the conversion walk's entry
// points, the type cast, and the measurement types with their records.
#pragma once

#include "zr/strings.h"
#include "zr/type_desc.h"

// The pieces of the conversion walk, shared between its files.

// One value of descriptor s at src into descriptor d at dst.
[[nodiscard]] MgErr ConvertValue(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst, int32 flags);
// Array (0x40) into an array or sub-array of the same dimension count.
[[nodiscard]] MgErr ConvertArray(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst, int32 flags);
// Sub-array (0x4F) into a sub-array or an array.
[[nodiscard]] MgErr ConvertSubArray(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst, int32 flags);
// Cluster into a one-dimensional variable array, one element each.
[[nodiscard]] MgErr ConvertClusterToArray(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst,
                                          int32 flags);

// The type cast: a value of one type reinterpreted as another through its
// big-endian flattened bytes. Strings pass through as they are, so casting
// to and from strings shows the stored byte order.

// Flags bit 0 of the core: the old Boolean layout (16-bit words, packed
// arrays). A null source empties the destination. 0; 1 when the bytes ran
// out inside the destination array's last element; 2 for a result too
// large or without memory; 53 where a registry it needs is not built.
[[nodiscard]] MgErr TypeCastCore(const TypeDesc *sourceTd, const TypeDesc *destinationTd, const void *source,
                                 void *destination, int32 flags);
// The descriptors at offsets inside descriptor handles; flags bit 22 asks
// for the old Boolean layout.
[[nodiscard]] MgErr TypeCast(UHandle sourceTdHandle, int32 sourceOffset, UHandle destinationTdHandle,
                             int32 destinationOffset, const void *source, void *destination, int32 flags);

// Measurement types: descriptors of code 0x54 that wrap a cluster and mark
// it with a flavour (waveforms of every numeric element type, the time
// stamp, digital data, digital waveforms, dynamic data).
//
// One record per flavour holds the flavour's descriptors, its name and its
// behaviour (default value, default test, conversions). The records are
// built on the first lookup and live until the process ends; they are
// never changed afterwards, so any thread may read them.

// Flavour numbers (1-18; 4 is unused).
enum : int16 {
  kFlavourOldWaveform = 1,
  kFlavourI16Waveform = 2,
  kFlavourDBLWaveform = 3,
  kFlavourSGLWaveform = 5,
  kFlavourEXTWaveform = 10,
  kFlavourU8Waveform = 11,
  kFlavourU16Waveform = 12,
  kFlavourU32Waveform = 13,
  kFlavourI8Waveform = 14,
  kFlavourI32Waveform = 15,
  kFlavourCSGWaveform = 16,
  kFlavourCDBWaveform = 17,
  kFlavourCXTWaveform = 18,
  kFlavourCount = 18,
};

// String list of the engine's resource file holding the display names,
// one per flavour (item number = flavour).
constexpr int32 kMeasureNamesListId = 18500;

// Flag of SetDefault: reset a value that holds data instead of filling a
// cleared one.
constexpr int32 kMeasureDefaultReinit = 1;

class MeasureTypeInfo {
 public:
  MeasureTypeInfo(int16 flavour, const int16 *family, const TypeDesc *element, const TypeDesc *array,
                    const char *name);
  virtual ~MeasureTypeInfo();
  int16 Flavour() const { return flavour_; }
  // Related flavours, 0-terminated; null when there are none.
  const int16 *Family() const { return family_; }
  // Sets the value (of descriptor td, a measurement of this flavour; null
  // is the record's own) to the flavour's default.
  [[nodiscard]] virtual MgErr SetDefault(const TypeDesc *td, void *data, int32 flags) const;
  virtual int32 IsDefault(const TypeDesc *td, const void *data) const;
  // The fixed answers of the record's constant slots 5-11 and 18; -1 for
  // any other slot number.
  virtual int32 Constant(int32 slot) const;
  // The display name from the engine's resource file.
  [[nodiscard]] MgErr DisplayName(int32 resourceFile, PStr out) const;
  virtual int32 TestArgument(int32 argument) const;
  const TypeDesc *ArrayTD() const { return array_; }
  const TypeDesc *ElementTD() const { return element_; }
  // 1: the value holds handles inside; 0: flat data.
  virtual int32 HandleKind(int32 mode) const;
  // The element descriptor of Y and Y itself; null when the flavour has
  // none.
  virtual const TypeDesc *YElementTD() const;
  virtual const TypeDesc *YTD() const;
  // Converts source (of sourceTd) into destination (of destinationTd, of
  // this record's flavour).
  [[nodiscard]] virtual MgErr ConvertFrom(const TypeDesc *sourceTd, const void *source, const TypeDesc *destinationTd,
                                          void *destination, int32 flags) const;
  const char *Name() const { return name_; }

 protected:
  int16 flavour_;
  const int16 *family_;
  const TypeDesc *element_;
  const TypeDesc *array_;
  const char *name_;
};

// The record of a flavour; null for 4 (silently) and for numbers outside
// 1-18 (reported as "Bad flavor %d").
const MeasureTypeInfo *MeasureTypeRecord(int32 flavour);
const MeasureTypeInfo *MeasureTypeOfTD(const TypeDesc *td);
// The flavour's measurement descriptor or the one-dimensional array of it
// into *slot (null when there is none).
void MeasureTypeDefaultTD(const TypeDesc **slot, int32 flavour);
void MeasureTypeArrayTD(const TypeDesc **slot, int32 flavour);
// The array of DBL waveforms in its sub-array form (code 0x4F).
const TypeDesc *DBLWaveformSubArrayTD();
// Offset in the value of element n of a measurement's inner cluster, its
// descriptor (names skipped) into *element; -1 when there is no such
// element.
int32 MeasureElementOffset(const TypeDesc *measure, int32 n, const TypeDesc **element);
// Y element code of a waveform flavour; 0 for any other flavour.
int32 WaveformElementCodeOfFlavour(int32 flavour);

// 1 when the first waveform in the descriptor (arrays searched by element,
// clusters in order, measurements by their inner cluster) has a time stamp
// as t0; 0 for the old waveform and descriptors without waveforms.
int32 WaveformHasTimestampT0(const TypeDesc *td);

// CopyConvertMeasureData as compiled code calls it, with the source and
// destination named by their flavours (bit 0x8000, which outdated callers
// set, is reported and otherwise ignored); 1 for a flavour that has no
// record.
[[nodiscard]] MgErr CopyConvertMeasureDataByFlavour(const void *source, void *destination, int32 sourceFlavour,
                                                    int32 destinationFlavour, int32 flags);

// Conversions in which one side is dynamic data, by code: a positive code
// is a flavour, a negative one the negated code of a plain type (-64 a 1-D
// array of DBL waveforms, -79 its sub-array form, -33 Boolean, -1 to -14
// numbers). Time stamps convert to and from numbers here too.
[[nodiscard]] MgErr ConvertDynamicData(const void *source, void *destination, int32 sourceCode, int32 destinationCode,
                                       int32 flags);
// The same by descriptors, as the converting copy calls it.
[[nodiscard]] MgErr ConvertDynamicDataTD(const TypeDesc *sourceTd, const void *source, const TypeDesc *destinationTd,
                                         void *destination, int32 flags);
// Makes *waveforms (the array handle of a dynamic data value) hold one DBL
// waveform with t0 now and dt 1.0; *waveform receives its address inside
// the handle (valid until the handle is resized).
[[nodiscard]] MgErr NewDynamicDataOfOne(UHandle *waveforms, uInt8 **waveform);

// Time stamps and doubles: the 64.64 fixed-point value, negatives taken as
// their 128-bit negation so that no bit of the fraction is lost.
double TimestampToDouble(const uInt8 *stamp);
void TimestampFromDouble(double seconds, uInt8 *stamp);

// A string handed to outside interfaces: a query-interface slot that
// always fails, reference counting that does nothing, the characters and
// their length, and the owned DS handle of a long string.
class LStrHolder {
 public:
  LStrHolder();
  explicit LStrHolder(LStrHandle text);
  explicit LStrHolder(const char *text);
  LStrHolder(const LStrHolder &) = delete;
  LStrHolder &operator=(const LStrHolder &) = delete;
  virtual int32 QueryInterface(const void *id, void **out);
  virtual uInt32 AddRef();
  virtual uInt32 Release();
  virtual const uInt8 *Chars() const;
  virtual int32 Length() const;
  virtual const uInt8 *Data() const;
  // 0 empties the handle; otherwise it holds length + 4 bytes and the
  // count is length.
  [[nodiscard]] virtual MgErr SetLength(int32 length);
  virtual ~LStrHolder();
  [[nodiscard]] MgErr Set(LStrHandle text);
  [[nodiscard]] MgErr Set(const char *text);
  // Copies the text and a NUL into buffer (size bytes), cut to fit.
  void CopyOut(char *buffer, int32 size) const;

 private:
  LStrHandle text_ = nullptr;
};
