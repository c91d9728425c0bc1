// Writing scalars, strings and paths to an output buffer in the byte order
// of an Endianizer. Every value costs one reservation on the sink. A sink
// that hands out no room without an error only counts, so the same calls
// measure what they would write. Padding is written as zero bytes, so no
// stale memory reaches a stored or sent form.
#include <cstring>

#include "zr/bin_data.h"
#include "zr/debug.h"

BinDataWriter::BinDataWriter(OutputBuf *sink, const Endianizer *table) : table_(table), sink_(sink) {}

// A failure is only logged here, so a caller that must act on it has to ask Error() while the
// writer still exists.
BinDataWriter::~BinDataWriter() {
  if (error_) DPrintf("BinDataWriter finished with %d error", int(error_));
}

// Returns the room to fill, or null in two cases that `counted` tells apart: false means an error,
// now or earlier, and the value adds 0 to the caller's size; true means there is no sink or it
// gave no room, and the value still counts at full size.
UPtr BinDataWriter::Reserve(uInt32 n, bool *counted) {
  *counted = false;
  if (error_) return nullptr;
  UPtr room = nullptr;
  if (sink_) {
    MgErr err = kErrNone;
    room = sink_->Reserve(n, &err);
    if (err) {
      error_ = err;
      return nullptr;
    }
  }
  *counted = true;
  return room;
}

MgErr BinDataWriter::Error() {
  bool counted;
  // A reservation of zero bytes lets the sink report an error of its own even when no value has
  // been written since.
  if (!error_) Reserve(0, &counted);
  return error_;
}

// The kept error is not cleared, so after a failure the writer stays stopped on the new sink too.
OutputBuf *BinDataWriter::SetSink(OutputBuf *sink) {
  OutputBuf *previous = sink_;
  sink_ = sink;
  return previous;
}

int32 BinDataWriter::Pad(int32 n) {
  if (n <= 1 || error_ || !sink_) return 0;
  // Padding depends on the sink's position: at 10 with n = 4, `over` is 2 and two zero bytes
  // follow. Without a sink there is no position, and Pad adds nothing to a measured size.
  const int32 over = sink_->Position() % n;
  if (!over) return 0;
  bool counted;
  if (UPtr room = Reserve(uInt32(n - over), &counted)) memset(room, 0, size_t(n - over));
  return counted ? n - over : 0;
}

// `convert` must write exactly `size` bytes, since no more than that is reserved.
int32 BinDataWriter::WriteConverted(const void *value, int32 size, void (*convert)(const void *, void *)) {
  bool counted;
  if (UPtr room = Reserve(uInt32(size), &counted)) convert(value, room);
  return counted ? size : 0;
}

int32 BinDataWriter::WriteInt8(int8 value) { return WriteUInt8(uInt8(value)); }

int32 BinDataWriter::WriteUInt8(uInt8 value) { return WriteBytes(&value, 1); }

int32 BinDataWriter::WriteInt16(int16 value) { return WriteUInt16(uInt16(value)); }

int32 BinDataWriter::WriteUInt16(uInt16 value) { return WriteConverted(&value, 2, table_->Out16); }

int32 BinDataWriter::WriteInt32(int32 value) { return WriteUInt32(uInt32(value)); }

int32 BinDataWriter::WriteUInt32(uInt32 value) { return WriteConverted(&value, 4, table_->Out32); }

int32 BinDataWriter::WriteInt64(int64 value) { return WriteUInt64(uInt64(value)); }

int32 BinDataWriter::WriteUInt64(uInt64 value) { return WriteConverted(&value, 8, table_->Out64); }

// Goes out in the machine's own order, bypassing the table, as ReadRaw32 expects.
int32 BinDataWriter::WriteRaw32(uInt32 value) { return WriteBytes(&value, 4); }

int32 BinDataWriter::WritePoint(Point point) { return WriteInt16(point.v) + WriteInt16(point.h); }

int32 BinDataWriter::WriteRect(const Rect &rect) {
  return WriteInt16(rect.top) + WriteInt16(rect.left) + WriteInt16(rect.bottom) + WriteInt16(rect.right);
}

int32 BinDataWriter::WriteFloat32(float value) { return WriteConverted(&value, 4, table_->Out32); }

int32 BinDataWriter::WriteFloat64(double value) { return WriteConverted(&value, 8, table_->Out64); }

int32 BinDataWriter::WriteExtended(const ExtReal &value) {
  // Size and routine come from the same table, so the reservation fits the stored form.
  return WriteConverted(&value, table_->ExtSize(), table_->OutExt);
}

int32 BinDataWriter::WriteBool(uInt8 value) { return WriteUInt8(value); }

int32 BinDataWriter::WritePath(Path path) {
  // Paths do not go through Reserve, so the kept error is checked and set here.
  if (error_) return 0;
  MgErr err = kErrNone;
  const int32 size = FFlattenPathToStream(path, sink_, table_, &err);
  if (err) {
    error_ = err;
    return 0;
  }
  return size;
}

int32 BinDataWriter::WritePStr(ConstPStr text, int32 n) {
  const int32 length = text ? text[0] : 0;
  int32 total = 1 + length;
  // Rounds up from the string's own start: length 5 with n = 4 gives 6, then 8. ReadPStr aligns
  // the stream position instead, so the two agree when the string starts at a multiple of n.
  if (n > 1 && total % n) total += n - total % n;
  bool counted;
  if (UPtr room = Reserve(uInt32(total), &counted)) {
    room[0] = uInt8(length);
    if (length) memcpy(room + 1, text + 1, size_t(length));
    memset(room + 1 + length, 0, size_t(total - 1 - length));
  }
  return counted ? total : 0;
}

int32 BinDataWriter::WriteLStr(const LStr *text) {
  // A null string is written as a zero count, which ReadLStr turns back into null.
  const int32 count = text ? LStrLen(text) : 0;
  if (count < 0) {
    if (!error_) error_ = kErrArg;
    return 0;
  }
  bool counted;
  if (UPtr room = Reserve(uInt32(count) + 4, &counted)) {
    table_->Out32(&count, room);
    if (count) memcpy(room + 4, LStrBuf(text), size_t(count));
  }
  return counted ? count + 4 : 0;
}

int32 BinDataWriter::WriteBytes(const void *bytes, int32 n) {
  // Refused before the cast to unsigned, where -1 would request 4294967295 bytes; an earlier error
  // is kept.
  if (n < 0) {
    if (!error_) error_ = kErrArg;
    return 0;
  }
  bool counted;
  if (UPtr room = Reserve(uInt32(n), &counted)) memcpy(room, bytes, size_t(n));
  return counted ? n : 0;
}
