// Binary data readers and writers in a chosen byte order.
//
// An Endianizer is a table of byte-order conversions between the bytes of
// a stream ("in") and values in memory ("out"). kNativeEndianizer leaves
// the machine's little-endian order as it is; kBigEndianizer is the
// engine's standard order for everything stored or sent. Its extended real
// takes 16 bytes in the stream (ExtToFlatExt), the native one 10.
//
// BinDataReader takes values from an InputBuf, BinDataWriter puts them on
// an OutputBuf; neither owns its stream or table. Each keeps the first
// error and skips every later operation: reads then yield zeros (cleared
// buffers, NULL handles and paths), writes store nothing and return 0. A
// sink that hands out no room without an error (CountingOutputBuf, or no
// sink at all) makes every write count its bytes without storing them.
#pragma once

#include "zr/fpu.h"
#include "zr/geometry.h"
#include "zr/output_buf.h"
#include "zr/path.h"
#include "zr/streams.h"
#include "zr/strings.h"

struct Endianizer {
  uInt16 (*Get16)(const void *in);
  uInt32 (*Get32)(const void *in);
  void (*In16)(const void *in, void *out);
  void (*In32)(const void *in, void *out);
  void (*In64)(const void *in, void *out);
  void (*InExt)(const void *in, void *out);
  void (*In128)(const void *in, void *out);
  void (*Out16)(const void *out, void *in);
  void (*Out32)(const void *out, void *in);
  void (*Out64)(const void *out, void *in);
  void (*OutExt)(const void *out, void *in);
  void (*Out128)(const void *out, void *in);
  int32 (*ExtSize)();
};

extern const Endianizer kNativeEndianizer;
extern const Endianizer kBigEndianizer;

class BinDataReader {
 public:
  BinDataReader(InputBuf *source, const Endianizer *table);

  // Skips bytes until the source position is a multiple of n.
  virtual void Align(int32 n);
  // The recorded error, after picking up one the source holds.
  [[nodiscard]] virtual MgErr Error();
  virtual int8 ReadInt8();
  virtual uInt8 ReadUInt8();
  virtual int16 ReadInt16();
  virtual uInt16 ReadUInt16();
  virtual int32 ReadInt32();
  virtual uInt32 ReadUInt32();
  virtual int64 ReadInt64();
  virtual uInt64 ReadUInt64();
  // Four bytes as they stand in the stream.
  virtual uInt32 ReadRaw32();
  virtual void ReadPoint(Point *point);  // v, then h
  virtual void ReadRect(Rect *rect);     // top, left, bottom, right
  virtual float ReadFloat32();
  virtual double ReadFloat64();
  virtual ExtReal ReadExtended();
  virtual uInt8 ReadBool();
  // A flat path; a new handle, NULL on failure or for a NULL path.
  [[nodiscard]] virtual Path ReadPath();
  // A length byte and that many characters into a 256-byte buffer, then
  // Align(n).
  virtual void ReadPStr(PStr text, int32 n);
  // An i32 count and that many bytes into a new DS handle; NULL for a
  // count of 0 and on failure (2 when the handle cannot be had).
  [[nodiscard]] virtual LStrHandle ReadLStr();
  // Takes n bytes: copies them into buffer, or with a NULL buffer returns
  // where they stand in the source. On failure the buffer is cleared.
  virtual const uInt8 *ReadBytes(void *buffer, int32 n);
  virtual ~BinDataReader();

 protected:
  // The next n bytes of the source, NULL once an error is recorded.
  const uInt8 *Take(uInt32 n);

  const Endianizer *table_;
  MgErr error_ = kErrNone;
  InputBuf *source_;
};

class BinDataWriter {
 public:
  BinDataWriter(OutputBuf *sink, const Endianizer *table);

  // The recorded error, after picking up one the sink holds.
  [[nodiscard]] virtual MgErr Error();
  virtual OutputBuf *SetSink(OutputBuf *sink);
  // Zero bytes until the sink position is a multiple of n; their number
  // (0 without a sink, whose position is unknown).
  virtual int32 Pad(int32 n);
  // Each write returns the bytes it counted, 0 once in error.
  virtual int32 WriteInt8(int8 value);
  virtual int32 WriteUInt8(uInt8 value);
  virtual int32 WriteInt16(int16 value);
  virtual int32 WriteUInt16(uInt16 value);
  virtual int32 WriteInt32(int32 value);
  virtual int32 WriteUInt32(uInt32 value);
  virtual int32 WriteInt64(int64 value);
  virtual int32 WriteUInt64(uInt64 value);
  virtual int32 WriteRaw32(uInt32 value);
  virtual int32 WritePoint(Point point);
  virtual int32 WriteRect(const Rect &rect);
  virtual int32 WriteFloat32(float value);
  virtual int32 WriteFloat64(double value);
  virtual int32 WriteExtended(const ExtReal &value);
  virtual int32 WriteBool(uInt8 value);
  virtual int32 WritePath(Path path);
  // The length byte and the characters, then zero bytes up to a multiple
  // of n of that total (not of the stream position).
  virtual int32 WritePStr(ConstPStr text, int32 n);
  // An i32 count and the bytes; NULL is the empty string.
  virtual int32 WriteLStr(const LStr *text);
  virtual int32 WriteBytes(const void *bytes, int32 n);
  virtual ~BinDataWriter();

 protected:
  // Room for the next n bytes: NULL when in error (*counted false) or when
  // the sink only counts (*counted true).
  UPtr Reserve(uInt32 n, bool *counted);
  int32 WriteConverted(const void *value, int32 size, void (*convert)(const void *, void *));

  const Endianizer *table_;
  MgErr error_ = kErrNone;
  OutputBuf *sink_;
};

// The flat path on a stream, its numbers in the table's order. Writing
// returns the size (also with a sink that only counts or no sink) and
// records the sink's error in *error. Reading checks the input as
// FUnFlattenPathBytes does and fills *path (NULL for a NULL path); a
// source error is returned as it is.
int32 FFlattenPathToStream(Path path, OutputBuf *sink, const Endianizer *table, MgErr *error);
[[nodiscard]] MgErr FUnFlattenPathFromStream(InputBuf *source, const Endianizer *table, Path *path);
