// Reading scalars, strings and paths from an input buffer in the byte
// order of an Endianizer. Every value costs one take from the source; the
// first failure is kept and later reads yield zeros.
#include <cstring>

#include "zr/bin_data.h"
#include "zr/debug.h"
#include "zr/memory.h"

BinDataReader::BinDataReader(InputBuf *source, const Endianizer *table) : table_(table), source_(source) {}

BinDataReader::~BinDataReader() {
  if (error_) DPrintf("BinDataReader finished with %d error", int(error_));
}

const uInt8 *BinDataReader::Take(uInt32 n) {
  if (error_) return nullptr;
  if (!source_) {
    error_ = kErrArg;
    return nullptr;
  }
  MgErr err = kErrNone;
  const uInt8 *bytes = source_->GetBytes(n, &err, nullptr);
  // A source that hands out nothing for a real request without saying why
  // is treated as one that ran short.
  if (!err && !bytes && n > 0) err = kErrBadData;
  if (err) error_ = err;
  return error_ ? nullptr : bytes;
}

void BinDataReader::Align(int32 n) {
  if (n <= 1 || error_ || !source_) return;
  const int32 over = source_->Position() % n;
  if (over) Take(uInt32(n - over));
}

MgErr BinDataReader::Error() {
  if (!error_) Take(0);
  return error_;
}

int8 BinDataReader::ReadInt8() { return int8(ReadUInt8()); }

uInt8 BinDataReader::ReadUInt8() {
  const uInt8 *p = Take(1);
  return p ? *p : 0;
}

int16 BinDataReader::ReadInt16() { return int16(ReadUInt16()); }

uInt16 BinDataReader::ReadUInt16() {
  const uInt8 *p = Take(2);
  return p ? table_->Get16(p) : 0;
}

int32 BinDataReader::ReadInt32() { return int32(ReadUInt32()); }

uInt32 BinDataReader::ReadUInt32() {
  const uInt8 *p = Take(4);
  return p ? table_->Get32(p) : 0;
}

int64 BinDataReader::ReadInt64() { return int64(ReadUInt64()); }

uInt64 BinDataReader::ReadUInt64() {
  uInt64 value = 0;
  if (const uInt8 *p = Take(8)) table_->In64(p, &value);
  return value;
}

uInt32 BinDataReader::ReadRaw32() {
  uInt32 value = 0;
  if (const uInt8 *p = Take(4)) memcpy(&value, p, 4);
  return value;
}

void BinDataReader::ReadPoint(Point *point) {
  point->v = ReadInt16();
  point->h = ReadInt16();
}

void BinDataReader::ReadRect(Rect *rect) {
  rect->top = ReadInt16();
  rect->left = ReadInt16();
  rect->bottom = ReadInt16();
  rect->right = ReadInt16();
}

float BinDataReader::ReadFloat32() {
  float value = 0;
  if (const uInt8 *p = Take(4)) table_->In32(p, &value);
  return value;
}

double BinDataReader::ReadFloat64() {
  double value = 0;
  if (const uInt8 *p = Take(8)) table_->In64(p, &value);
  return value;
}

ExtReal BinDataReader::ReadExtended() {
  ExtReal value = {};
  if (const uInt8 *p = Take(uInt32(table_->ExtSize()))) table_->InExt(p, &value);
  return value;
}

uInt8 BinDataReader::ReadBool() { return ReadUInt8(); }

Path BinDataReader::ReadPath() {
  Path path = nullptr;
  if (error_) return nullptr;
  if (!source_) {
    error_ = kErrArg;
    return nullptr;
  }
  if (MgErr err = FUnFlattenPathFromStream(source_, table_, &path)) {
    error_ = err;
    FDestroyPath(&path);
  }
  return path;
}

void BinDataReader::ReadPStr(PStr text, int32 n) {
  text[0] = ReadUInt8();
  if (!ReadBytes(text + 1, text[0])) text[0] = 0;
  Align(n);
}

LStrHandle BinDataReader::ReadLStr() {
  const int32 count = ReadInt32();
  if (count < 0) error_ = kErrBadData;
  if (error_ || count == 0) return nullptr;
  // The bytes are taken before the handle is made, so a count larger than
  // the input costs no allocation.
  const uInt8 *bytes = Take(uInt32(count));
  if (!bytes) return nullptr;
  LStrHandle text = reinterpret_cast<LStrHandle>(DSNewHandle(size_t(count) + 4));
  if (!text) {
    error_ = kErrMemFull;
    return nullptr;
  }
  (*text)->cnt = count;
  memcpy(LStrBuf(*text), bytes, size_t(count));
  return text;
}

const uInt8 *BinDataReader::ReadBytes(void *buffer, int32 n) {
  if (n <= 0) {
    if (n < 0 && !error_) error_ = kErrArg;
    return nullptr;
  }
  const uInt8 *bytes = Take(uInt32(n));
  if (!buffer) return bytes;
  if (bytes)
    memcpy(buffer, bytes, size_t(n));
  else
    memset(buffer, 0, size_t(n));
  return bytes ? static_cast<uInt8 *>(buffer) : nullptr;
}
