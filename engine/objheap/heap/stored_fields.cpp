// Walks the fields of a layout over stored bytes, reversing each one in
// place. Every place is checked against the data's length before a byte
// is touched: a fixed field that does not lie wholly inside is skipped
// (older engines stored shorter objects), while a count, a string length
// or a place read from the data that reaches past the end refuses the
// data, since what follows it belongs to someone else.
//
// Towards machine order a count is converted first and then read; towards
// stored order it is read first, while still in machine order.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/byte_order.h"

namespace {
using namespace objheap;

class FieldWalk {
 public:
  FieldWalk(uInt8 *data, int32 length, bool toMachine) : data_(data), length_(length), toMachine_(toMachine) {}

  bool Inside(int64 offset, int64 width) const { return offset >= 0 && offset + width <= length_; }

  // Reverses one field when it lies wholly inside.
  void Swap(int64 offset, int32 width) {
    if (!Inside(offset, width)) return;
    uInt8 *at = data_ + offset;
    if (width == 2)
      SwapBW(at);
    else if (width == 4)
      RevBL(at);
    else if (width == 8)
      RevBQ(at);
  }

  // A signed count of width 2 or 4 (converted in the walk's order), or a
  // byte; -1 when the count lies outside the data.
  int64 Count(int32 offset, int32 width) {
    if (!Inside(offset, width)) return -1;
    if (width == 1) return data_[offset];
    if (toMachine_) Swap(offset, width);
    const int64 count = width == 2 ? int64(Machine16(offset)) : int64(Machine32(offset));
    if (!toMachine_) Swap(offset, width);
    return count;
  }

  uInt8 Byte(int32 offset) const { return data_[offset]; }

 private:
  int16 Machine16(int32 offset) const {
    int16 v;
    memcpy(&v, data_ + offset, 2);
    return v;
  }
  int32 Machine32(int32 offset) const {
    int32 v;
    memcpy(&v, data_ + offset, 4);
    return v;
  }

  uInt8 *data_;
  int32 length_;
  bool toMachine_;
};

void ConvertRuns(FieldWalk &walk, const StoredLayout &layout, int32 length) {
  for (int32 r = 0; r < layout.runCount; ++r) {
    const FieldRun &run = layout.runs[r];
    if (length < run.minLength || length > run.maxLength) continue;
    for (int32 i = 0; i < run.count; ++i) walk.Swap(run.offset + int64(i) * run.width, run.width);
  }
}

MgErr ConvertTable(FieldWalk &walk, const CountedTable &table) {
  if (table.countWidth == 0) return kErrNone;
  const int64 count = walk.Count(table.countOffset, table.countWidth);
  if (count < 0 && walk.Inside(table.countOffset, table.countWidth)) return kErrBadData;
  if (count <= 0) return kErrNone;  // no count stored: no entries
  int32 entryLength = 0;
  for (uInt8 width : table.fieldWidths) entryLength += width;
  if (!walk.Inside(table.firstEntry, count * entryLength)) return kErrBadData;
  for (int64 entry = 0; entry < count; ++entry) {
    int64 at = table.firstEntry + entry * entryLength;
    for (uInt8 width : table.fieldWidths) {
      walk.Swap(at, width);
      at += width;
    }
  }
  return kErrNone;
}

MgErr ConvertStrings(FieldWalk &walk, const StringList &strings) {
  if (!strings.present) return kErrNone;
  int64 count = strings.fixedCount;
  if (strings.counted) {
    count = walk.Count(strings.countOffset, 4);
    if (count < 0) return walk.Inside(strings.countOffset, 4) ? kErrBadData : kErrNone;
  }
  int64 at = strings.firstString;
  for (int64 i = 0; i < count; ++i) {
    const int64 textLength = walk.Count(int32(at), 4);
    if (textLength < 0 || !walk.Inside(at + 4, textLength)) return kErrBadData;
    at += 4 + ((textLength + 3) & ~int64(3));
  }
  return kErrNone;
}

MgErr ConvertPlaced(FieldWalk &walk, const PlacedField &placed) {
  if (!placed.present || !walk.Inside(placed.placeByte, 1)) return kErrNone;
  const int64 at = placed.base + (walk.Byte(placed.placeByte) & ~3);
  if (!walk.Inside(at, 4)) return kErrBadData;
  walk.Swap(at, 4);
  return kErrNone;
}
}  // namespace

namespace objheap {

MgErr ConvertStoredFields(const StoredLayout &layout, uInt8 *data, int32 length, bool toMachine) {
  FieldWalk walk(data, length, toMachine);
  ConvertRuns(walk, layout, length);
  if (MgErr err = ConvertTable(walk, layout.table)) return err;
  if (MgErr err = ConvertStrings(walk, layout.strings)) return err;
  return ConvertPlaced(walk, layout.placed);
}

}  // namespace objheap
