// Appending records to a datalog file. The data is flattened once; fixed-
// size records go to the end in one write. Variable-size records go in runs
// that never cross a multiple of 128: each run makes sure the index path to
// its first record exists (appending blocks as needed, a new root before
// record 0 and before each power of 128), appends its records in one write
// and fills their level-0 entries in one write, then rewrites the header,
// so a failing write leaves a file readable up to the last complete run.
#include <algorithm>
#include <vector>

#include "exec/files/datalog_internal.h"
#include "zr/data_compare.h"
#include "zr/data_size.h"
#include "zr/flatten.h"
#include "zr/memory.h"

namespace {

using namespace datalog;

constexpr int32 kIgnoredDifferences = kTDDiffRepresentation | kTDDiffCoercion;
constexpr int64 kLargestOffset = 0x7FFFFFFF;

bool SameRecordType(const TypeDesc *recordType, const TypeDesc *td) {
  return (CompareTD(recordType, td) & ~kIgnoredDifferences) == 0;
}

bool IsPowerOf128(int32 b) {
  for (int64 p = kIndexWays; p <= b; p *= kIndexWays)
    if (p == b) return true;
  return false;
}

// The records of one write: their flattened bytes and each one's size.
struct Batch {
  const uInt8 *bytes = nullptr;
  int32 records = 0;
  int32 total = 0;
  std::vector<int32> sizes;  // variable-size records only
};

class Appender {
 public:
  Appender(File file, Layout *layout) : file_(file), layout_(layout), end_(layout->fileSize) {}

  MgErr Fixed(const Batch &batch) {
    if (end_ + int64(batch.total) > kLargestOffset) return kErrIO;
    if (MgErr err = WriteAt(file_, end_, batch.total, batch.bytes)) return err;
    layout_->header.count += uInt32(batch.records);
    return WriteHeader(file_, layout_->header);
  }

  MgErr Variable(const Batch &batch) {
    const uInt8 *bytes = batch.bytes;
    for (int32 done = 0; done < batch.records;) {
      const int32 b = int32(layout_->header.count);
      const int32 run = std::min(batch.records - done, kIndexWays - b % kIndexWays);
      int32 length = 0;
      for (int32 i = 0; i < run; ++i) length += batch.sizes[size_t(done + i)];
      if (MgErr err = Run(b, run, bytes, &batch.sizes[size_t(done)], length)) return err;
      bytes += length;
      done += run;
    }
    return kErrNone;
  }

 private:
  MgErr AppendBlock(const uInt8 *block, uInt32 *offset) {
    if (end_ + int64(kIndexBlockBytes) > kLargestOffset) return kErrIO;
    if (MgErr err = WriteAt(file_, end_, kIndexBlockBytes, block)) return err;
    *offset = uInt32(end_);
    end_ += kIndexBlockBytes;
    layout_->fileSize = end_;
    return kErrNone;
  }

  // The level-0 block that will hold record b's entry.
  MgErr PathTo(int32 b, uInt32 *leaf) {
    uInt8 block[kIndexBlockBytes] = {};
    Header &header = layout_->header;
    if (b == 0 || IsPowerOf128(b)) {
      if (b > 0) PutBE32(block, header.root);
      if (MgErr err = AppendBlock(block, &header.root)) return err;
      PutBE32(block, 0);
    }
    uInt32 at = header.root;
    for (int32 level = IndexDepth(uInt32(b) + 1) - 1; level > 0; --level) {
      const int32 entry = int32(at) + 4 * ((b >> (7 * level)) & (kIndexWays - 1));
      uInt8 word[4];
      if (ReadAt(file_, entry, 4, word) != kErrNone) return kErrIO;
      uInt32 next = GetBE32(word);
      if (next == 0) {
        if (MgErr err = AppendBlock(block, &next)) return err;
        PutBE32(word, next);
        if (MgErr err = WriteAt(file_, entry, 4, word)) return err;
      } else if (MgErr err = CheckBlockOffset(*layout_, next)) {
        return err;
      }
      at = next;
    }
    *leaf = at;
    return kErrNone;
  }

  MgErr Run(int32 b, int32 run, const uInt8 *bytes, const int32 *sizes, int32 length) {
    uInt32 leaf = 0;
    if (MgErr err = PathTo(b, &leaf)) return err;
    if (end_ + int64(length) > kLargestOffset) return kErrIO;
    const int32 first = end_;
    if (MgErr err = WriteAt(file_, first, length, bytes)) return err;
    end_ += length;
    layout_->fileSize = end_;
    uInt8 entries[kIndexBlockBytes];
    for (int32 i = 0, offset = first; i < run; offset += sizes[i], ++i) PutBE32(entries + 4 * i, uInt32(offset));
    const int32 slot = b % kIndexWays;
    if (MgErr err = WriteAt(file_, int32(leaf) + 4 * slot, 4 * run, entries)) return err;
    layout_->header.count = uInt32(b + run);
    return WriteHeader(file_, layout_->header);
  }

  File file_;
  Layout *layout_;
  int32 end_;
};

// The records the data holds: one value of the record type, or an array of
// them whose flattened sizes come first.
MgErr MakeBatch(const TypeDesc *recordType, const TypeDesc *dataType, const void *data, bool variable, UHandle flat,
                Batch *batch) {
  const int32 size = AZGetHandleSize(flat);
  if (SameRecordType(recordType, dataType)) {
    batch->bytes = *flat;
    batch->records = 1;
    batch->total = size;
    if (variable) batch->sizes.push_back(size);
    return kErrNone;
  }
  const TypeDesc *array = TDPSkipNames(dataType);
  const int32 dims = TDGetU16(array, 4);
  const UHandle h = *static_cast<const UHandle *>(data);
  const int32 records = h ? ArrayNumElts(dims, reinterpret_cast<const int32 *>(*h)) : 0;
  if (records < 0 || size < 4 * dims) return kErrArg;
  batch->bytes = *flat + 4 * dims;
  batch->records = records;
  batch->total = size - 4 * dims;
  if (!variable) return kErrNone;
  const TypeDesc *element = TDPArrayElement(array);
  const int32 step = DataSize(element);
  int64 sum = 0;
  for (int32 k = 0; k < records; ++k) {
    const int32 one = FlatSize(element, *h + 4 * dims + k * step);
    if (one < 0) return kErrArg;
    batch->sizes.push_back(one);
    sum += one;
  }
  return sum == batch->total ? kErrNone : kErrArg;
}

bool IsArrayOfRecords(const TypeDesc *recordType, const TypeDesc *dataType) {
  const TypeDesc *array = TDPSkipNames(dataType);
  return TDCode(array) == TypeCode::Array && SameRecordType(recordType, TDPArrayElement(array));
}

}  // namespace

MgErr DatalogWrite(File file, int32 *currentRecord, const TypeDesc *recordType, const TypeDesc *dataType,
                   const void *data) {
  if (!file || !currentRecord || !recordType || !dataType || !data) return kErrArg;
  // Any other type would store records that do not read back as the file's.
  if (!SameRecordType(recordType, dataType) && !IsArrayOfRecords(recordType, dataType)) return kErrArg;
  Layout layout;
  if (MgErr err = LoadLayout(file, recordType, 0, &layout)) return err;
  const uInt32 before = layout.header.count;
  UHandle flat = FlattenToAZHandle(nullptr, dataType, data, 0);
  if (!flat) return kErrMemFull;
  Batch batch;
  MgErr err = MakeBatch(recordType, dataType, data, layout.variable, flat, &batch);
  if (!err && !layout.variable && int64(batch.total) != int64(batch.records) * layout.recordSize) err = kErrArg;
  if (!err && batch.records > 0) {
    Appender appender(file, &layout);
    err = layout.variable ? appender.Variable(batch) : appender.Fixed(batch);
  }
  AZDisposeHandle(flat);
  *currentRecord = int32(layout.header.count);
  if (err) return err;
  // Flushed when the file got its first records or a new group of 128.
  const uInt32 nextGroup = (before + kIndexWays - 1) & ~uInt32(kIndexWays - 1);
  if (nextGroup < layout.header.count) return FFlush(file);
  return kErrNone;
}
