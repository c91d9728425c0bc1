// The binary flattened form of typed values and its entry points.
//
// Flattened data is big-endian and packed without padding: numbers in
// their flat sizes (extended reals take 16 bytes), strings as {i32 count,
// bytes}, arrays as {i32 size per dimension, elements}, paths in the flat
// path form, clusters as their elements one after another. The layout
// depends on a format version word (older engines' layouts can be written
// and read); the flags of the entry points choose it.
//
// Readers check every length, count and nesting against the bytes left
// before they allocate; descriptors read from a stream pass TDValidate.
#pragma once

#include "zr/bin_data.h"
#include "zr/type_desc.h"

// The running engine's format version.
constexpr uInt32 kFlattenVersion = 0x07158001;

// Flags of the entry points. Version bits (first match wins): 0x01
// 0x04502003, 0x20 0x07007FFF, 0x40 0x06001FFF, 0x04 0x06002054, 0x08
// 0x07004033. 0x80 (reading): every array is read as variable.
enum : int32 {
  kFlatOld450 = 0x01,
  kFlatOld600 = 0x04,
  kFlatOld700a = 0x08,
  kFlatOld700b = 0x20,
  kFlatOld600b = 0x40,
  kFlatArraysVariable = 0x80,
};
uInt32 FlattenVersionOfFlags(int32 flags);
// Caller flags: bit 22 asks for the oldest layout (flag 0x01).
inline int32 FlattenFlagsOfCallerFlags(int32 callerFlags) { return (callerFlags & 0x400000) ? kFlatOld450 : 0; }

struct FlatPlan;

class ZRDataWriter : public BinDataWriter {
 public:
  // A writer without a sink only sizes.
  ZRDataWriter(OutputBuf *sink, uInt32 version, const Endianizer *table);
  // Up to 0x04502003 a Boolean is a 16-bit word, 0x8000 for true.
  int32 WriteBool(uInt8 value) override;
  ~ZRDataWriter() override;
  virtual uInt32 Version() const;
  // The descriptor in its stored (big-endian) form; the bytes written.
  virtual int32 WriteTD(const TypeDesc *td);
  // count values of the type lying one after another from data; the bytes
  // written (0 once in error).
  virtual int32 WriteData(const TypeDesc *td, const void *data, int32 count);
  // The bytes WriteData would write for one value; with null data the part
  // that does not depend on the value (-1 when it overflows).
  virtual int32 FlatSize(const TypeDesc *td, const void *data);

 private:
  int32 Write(const TypeDesc *td, const uInt8 *data, int32 count);
  int32 WriteNumbers(uInt8 code, const uInt8 *data, int32 count);
  int32 WriteArray(const TypeDesc *td, UHandle h);
  int32 WriteSubArray(const TypeDesc *td, const uInt8 *record);
  int32 WritePackedBooleans(int32 dims, const int32 *sizes, const uInt8 *bits);
  int32 WriteRefnums(const TypeDesc *td, const uInt8 *data, int32 count);
  // Waveforms in the layout whose start time is a DBL of seconds.
  int32 WriteOlderWaveforms(const TypeDesc *td, const uInt8 *data, int32 count);
  // count values of td by its plan; -1 when the plan cannot take them
  // (nothing is written then, and the walk takes them value by value).
  [[nodiscard]] int32 WritePlanned(const FlatPlan &plan, const TypeDesc *td, const uInt8 *data, int32 count);
  // The same for plans that leave datums to the walk: step by step.
  int32 WriteStepwise(const FlatPlan &plan, const TypeDesc *td, const uInt8 *data, int32 count);
  void Fail(MgErr err);

  uInt32 version_;
};

class ZRDataReader : public BinDataReader {
 public:
  ZRDataReader(InputBuf *source, uInt32 version, uInt8 flags, const Endianizer *table);
  // Before 0x04502004 a Boolean is a 16-bit word whose bit 15 is the value.
  uInt8 ReadBool() override;
  ~ZRDataReader() override;
  virtual uInt32 Version() const;
  // A new DS pointer block with the descriptor in machine order, or null
  // with the error recorded.
  [[nodiscard]] virtual TypeDesc *ReadTD();
  // count values into memory laid out as for WriteData; with null data
  // the values are read and dropped. The bytes taken from the source.
  virtual int32 ReadData(const TypeDesc *td, void *data, int32 count);
  // Where the reader stands in its source, and the bytes the source still
  // holds after that (0 without a source).
  int32 SourcePosition();
  int64 BytesLeft() { return Left(); }
  // A value whose descriptor arrives in the data (a variant's type) is read
  // between these two calls. The fixed and bounded parts that such values
  // preallocate for the array elements they read share one room, given at
  // the first such value: the larger of 1 MiB and the bytes the input
  // held then. Past it the read fails with 74, so a small input never
  // makes large blocks.
  void BeginDescribedValue();
  void EndDescribedValue();

 private:
  void Read(const TypeDesc *td, uInt8 *data, int32 count);
  void ReadNumbers(const TypeDesc *td, uInt8 *data, int32 count);
  void ReadString(const TypeDesc *td, uInt8 *data);
  void ReadArray(const TypeDesc *td, uInt8 *data);
  void ReadArrayElementwise(const TypeDesc *element, UHandle h, int32 dims, const int32 *flat);
  void ReadPackedBooleans(int32 dims, const int32 *sizes, uInt8 *bytes);
  void ReadRefnums(const TypeDesc *td, uInt8 *data, int32 count);
  // count values of td by its plan; false when the plan cannot take them
  // (nothing is read then, and the walk takes them value by value).
  [[nodiscard]] bool ReadPlanned(const FlatPlan &plan, const TypeDesc *td, uInt8 *data, int32 count);
  // ReadPlanned's view of the bytes the source holds.
  struct PlannedWindow;
  // Waveforms saved in the layout whose start time is a DBL of seconds.
  void ReadOlderWaveforms(const TypeDesc *td, uInt8 *data, int32 count);
  // n bytes of the source, checked against what it holds; null (and 74,
  // or the source's own error) when they are not there.
  const uInt8 *TakeChecked(int64 n);
  void Skip(int64 n);
  int64 Left();
  void Fail(MgErr err);

  uInt32 version_;
  uInt8 flags_;
  int32 describedDepth_ = 0;
  int64 describedRoom_ = -1;  // not yet given
};

// Entry points. Sizes and flattening at the running version or at the
// version the flags select.
ZR_EXPORT int32 FlatSize(const TypeDesc *td, const void *data);
int32 FlatSizeFlags(const TypeDesc *td, const void *data, int32 flags);
// The caller's buffer must hold FlatSize bytes; returns the address past
// the last byte written.
ZR_EXPORT UPtr FlattenData(UPtr buffer, const TypeDesc *td, const void *data);
UPtr FlattenDataFlags(UPtr buffer, const TypeDesc *td, const void *data, int32 flags);
// Into a long-string handle (created or resized; its count is the flat
// size). 0 for a null handle address, else the writer's error; after an
// error a string given is left empty. A string with room for the bytes is
// written in one pass.
[[nodiscard]] MgErr FlattenToLStr(LStrHandle *out, const TypeDesc *td, const void *data, int32 flags);
[[nodiscard]] MgErr FlattenToLStrAt(LStrHandle *out, UHandle tdHandle, int32 tdOffset, const void *data, int32 flags);
// Into an AZ handle (resized, or a new cleared one), without a count.
// Null when the handle cannot be had.
[[nodiscard]] UHandle FlattenToAZHandle(UHandle handle, const TypeDesc *td, const void *data, int32 flags);
// One value from the size bytes at buffer + offset: the bytes consumed, or
// size + 1 after any error. The OrFree form empties the value after an
// error so that no handle of the failed read stays behind.
int32 UnflattenDataCore(const uInt8 *buffer, int32 offset, const TypeDesc *td, void *data, int32 size, int32 flags);
int32 UnflattenDataOrFree(const uInt8 *buffer, int32 offset, const TypeDesc *td, void *data, int32 size,
                          int32 flags);
// From a long string (null is empty data): 1 after an error, else 0.
[[nodiscard]] MgErr UnflattenFromLStr(LStrHandle text, const TypeDesc *td, void *data, int32 flags);
[[nodiscard]] MgErr UnflattenFromLStrCallerFlags(LStrHandle text, const TypeDesc *td, void *data, int32 callerFlags);
// Into the value at base + *offset.
[[nodiscard]] MgErr UnflattenAtOffset(LStrHandle text, const int32 *offset, uInt8 *base, const TypeDesc *td,
                                      int32 callerFlags);

// An array flattened from pieces: the sizes, then each piece's elements.
struct FlattenPiece {
  int32 count;
  const void *data;
};
UPtr FlattenArrayGather(UPtr buffer, const TypeDesc *element, int32 dims, const int32 *sizes, int32 pieces,
                        const FlattenPiece *piece);

// The XML form (zr/xml_data.h) through the same doors: the text into a
// string handle, and a string's text read back (1102 for a null handle;
// with null data the text is read and the value dropped).
[[nodiscard]] MgErr FlattenToXML(LStrHandle *out, const TypeDesc *td, const void *data, int32 flags);
[[nodiscard]] MgErr UnflattenFromXML(LStrHandle *text, const TypeDesc *td, void *data, int32 callerFlags);
