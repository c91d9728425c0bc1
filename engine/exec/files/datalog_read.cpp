// Positioning in a datalog file, reading its records and its record count.
// A record is found from its index (16 + n + k * s for fixed-size records,
// through the radix index for the others) after the header, the count and
// every index entry on the way were checked against the file's size.
#include <algorithm>
#include <cstring>

#include "exec/files/datalog_internal.h"
#include "exec/files/file_prims_array_read.h"
#include "zr/data_size.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

using namespace datalog;

MgErr SetPosition(File file, int32 *currentRecord, const Layout &layout, int32 mode, int32 offset) {
  const int64 count = layout.header.count;
  int64 base = 0;
  if (mode == 1)
    base = count;
  else if (mode == 2)
    base = *currentRecord;
  else if (mode != 0)
    return kErrArg;
  int64 target = base + offset;
  MgErr clamped = kErrNone;
  if (target < 0 || target > count) {
    target = target < 0 ? 0 : count;
    clamped = kErrEOF;
  }
  MgErr err;
  if (target == count) {
    err = FMSeek(file, 0, kSeekFromEnd);
  } else {
    int32 at = 0;
    err = RecordOffset(file, layout, int32(target), &at);
    if (!err) err = FMSeek(file, at, kSeekFromStart);
  }
  if (err) return err;
  *currentRecord = int32(target);
  return clamped;
}

// The reader's own errors at a damaged or short record are end of data.
MgErr ReaderAnswer(MgErr err) { return err == kErrNone || err == kErrMemFull ? err : kErrEOF; }

// count records from the file's position into data; *used (when given)
// receives the bytes they took.
MgErr ReadRecords(File file, const TypeDesc *recordType, int32 readerFlags, void *data, int32 count,
                  int32 *used = nullptr) {
  FileInputBuf source(file);
  ZRDataReader reader(&source, FlattenVersionOfFlags(readerFlags), 0, &kBigEndianizer);
  reader.ReadData(recordType, data, count);
  if (used) *used = source.Position();
  return ReaderAnswer(reader.Error());
}

constexpr int32 kFirstRoom = 1024;  // records of the first step of a growing array

// Resizes the array to count records and stores a shape of that count, so
// the next resize knows what the handle holds.
MgErr Resize(const TypeDesc *recordType, int32 dims, UHandle *array, int32 count) {
  if (MgErr err = SetArraySizeFromTDPtr(recordType, dims, array, count > 0 ? count : -1)) return err;
  int32 *sizes = reinterpret_cast<int32 *>(**array);
  sizes[0] = count;
  for (int32 i = 1; i < dims; ++i) sizes[i] = 1;
  return kErrNone;
}

}  // namespace

MgErr DatalogSetPos(File file, int32 *currentRecord, const TypeDesc *recordType, int32 mode, int32 offset) {
  if (!file || !currentRecord || !recordType) return kErrArg;
  Layout layout;
  if (MgErr err = LoadLayout(file, recordType, 0, &layout)) return err;
  return SetPosition(file, currentRecord, layout, mode, offset);
}

MgErr DatalogRead(File file, int32 *currentRecord, const TypeDesc *recordType, int32 mode, int32 offset,
                  int32 readerFlags, void *data) {
  if (!file || !currentRecord || !recordType || !data) return kErrArg;
  Layout layout;
  if (MgErr err = LoadLayout(file, recordType, readerFlags, &layout)) return err;
  if (MgErr err = SetPosition(file, currentRecord, layout, mode, offset)) return err;
  if (*currentRecord >= int32(layout.header.count)) return kErrEOF;
  if (MgErr err = ReadRecords(file, recordType, readerFlags, data, 1)) return err;
  ++*currentRecord;
  return kErrNone;
}

MgErr DatalogReadRecords(File file, int32 *currentRecord, const TypeDesc *recordType, int32 mode, int32 offset,
                         int32 dims, const int32 *counts, int32 readerFlags, UHandle *array) {
  if (!file || !currentRecord || !recordType || !array) return kErrArg;
  if (!counts || dims < 1 || dims > kTDMaxDims) return kErrArg;
  const bool toEnd = dims == 1 && counts[0] == -1;
  int32 sizes[kTDMaxDims];
  for (int32 i = 0; i < dims; ++i) {
    sizes[i] = counts[i];
    if (!toEnd && sizes[i] < (dims == 1 ? 0 : 1)) return kErrArg;
  }
  Layout layout;
  if (MgErr err = LoadLayout(file, recordType, readerFlags, &layout)) return err;
  if (MgErr err = SetPosition(file, currentRecord, layout, mode, offset)) return err;
  // The records become the elements of one array, before anything is made.
  if (MgErr err = CheckArrayReadElement(recordType)) return err;
  const int32 left = int32(layout.header.count) - *currentRecord;
  const int32 wanted = toEnd ? left : ArrayNumElts(dims, sizes);
  bool ended = toEnd || wanted < 0 || wanted > left;
  const int32 reading = ended ? left : wanted;
  const int32 first = AlignDatum(recordType, 4 * dims), step = DataSize(recordType);
  MgErr err = kErrNone;
  int32 read = 0;
  if (!layout.variable) {
    // The header's count was checked against the file: the records are there.
    if ((err = Resize(recordType, dims, array, reading)) != kErrNone) return err;
    err = ReadRecords(file, recordType, readerFlags, **array + first, reading);
    if (!err) read = reading;
  } else {
    // One at a time, each from where the index says. The array grows as
    // they come, and their bytes may add up to no more than the file holds
    // (records that overlap are damage), so the array never grows beyond
    // what the file justifies. Each record the array grows by holds the
    // type's default until it is read, and those defaults may not take
    // more than the file justifies either.
    const int32 withRoom = RecordsWithRoom(layout, recordType);
    if (reading > 0 && withRoom == 0) return kErrIO;
    int64 budget = layout.fileSize;
    int32 room = std::min({reading, kFirstRoom, withRoom});
    if ((err = Resize(recordType, dims, array, room)) != kErrNone) return err;
    for (; read < reading; ++read) {
      const int32 k = *currentRecord + read;
      if (read == room) {
        if (room == withRoom) {
          err = kErrIO;
          break;
        }
        room = int32(std::min<int64>({reading, int64(room) * 2, withRoom}));
        if ((err = Resize(recordType, dims, array, room)) != kErrNone) break;
      }
      // Each group of 128 starts where its index entry says.
      if (read > 0 && k % kIndexWays == 0) {
        int32 at = k;
        if ((err = SetPosition(file, &at, layout, 0, k)) != kErrNone) break;
      }
      int32 used = 0;
      if ((err = ReadRecords(file, recordType, readerFlags, **array + first + read * step, 1, &used)) != kErrNone)
        break;
      if ((budget -= used) < 0) {
        err = kErrIO;
        break;
      }
    }
  }
  *currentRecord += read;
  if (err == kErrMemFull) {
    (void)Resize(recordType, dims, array, 0);
    return err;
  }
  ended = ended || err != kErrNone || read < reading;
  if (toEnd) sizes[0] = read;
  if (ended && !toEnd) RectangularizeSizes(dims, sizes, read);
  // The records not read are dropped, then the shape is filled up.
  if (MgErr resized = Resize(recordType, dims, array, read)) return resized;
  if (MgErr resized = Resize(recordType, dims, array, ArrayNumElts(dims, sizes))) return resized;
  std::memcpy(**array, sizes, size_t(dims) * 4);
  // A damaged index is not the end of the records: its error stands.
  if (err && err != kErrEOF) return err;
  return ended ? kErrEOF : kErrNone;
}

MgErr DatalogEOF(File file, int32 *count) {
  if (!count) return kErrArg;
  *count = 0;
  if (!file) return kErrArg;
  int32 position = 0;
  if (MgErr err = FMTell(file, &position)) return err;
  uInt8 header[kHeaderSize];
  const MgErr read = ReadAt(file, 0, kHeaderSize, header);
  const MgErr restored = FMSeek(file, position, kSeekFromStart);
  const bool magic = header[0] == 'D' && header[1] == 'T' && header[2] == 'L' && header[3] == 'G';
  if (read || !magic || GetBE32(header + 8) > 0x7FFFFFFF) return kErrIO;
  if (restored) return restored;
  *count = int32(GetBE32(header + 8));
  return kErrNone;
}
