// Writing through file refnums (slot 410). Strings are written as their
// bytes, optionally after their big-endian length; every other type is
// flattened first into the refnum's flatten buffer, which typed writes
// share: a writer takes it with the record's atomic in-use bit, and one
// that finds it taken flattens into a handle of its own.
#include "exec/files/datalog.h"
#include "zr/data_copy.h"
#include "zr/file_prims.h"
#include "exec/files/file_refnum_record.h"
#include "zr/flatten.h"
#include "zr/memory.h"

namespace {
bool IsString(uInt8 code) { return code == TypeCode::String || code == TypeCode::SubString; }
bool IsArray(uInt8 code) { return code == TypeCode::Array || code == TypeCode::SubArray; }

// The flatten buffer for one write: the refnum's own or a private one.
class WriteBuffer {
 public:
  explicit WriteBuffer(FileRefNumRec *record) : record_(record), shared_(FileRefNumTakeBuffer(record)) {
    text_ = shared_ ? reinterpret_cast<LStrHandle>(record->flattenBuffer) : nullptr;
  }
  ~WriteBuffer() {
    if (shared_) {
      record_->flattenBuffer = reinterpret_cast<UHandle>(text_);
      FileRefNumGiveBackBuffer(record_);
    } else if (text_) {
      DSDisposeHandle(reinterpret_cast<UHandle>(text_));
    }
  }
  WriteBuffer(const WriteBuffer &) = delete;
  WriteBuffer &operator=(const WriteBuffer &) = delete;
  LStrHandle *Text() { return &text_; }

 private:
  FileRefNumRec *record_;
  bool shared_;
  LStrHandle text_;
};

// Where the bytes of one write go: the file, whether they are appended at
// its end rather than written at its position, and that position when the
// seek made it known (it then moves on by the bytes written, and no tell
// is needed for the new position).
struct WriteTarget {
  File file;
  bool append;
  bool positionKnown;
  uInt32 position;
};

MgErr WriteAll(WriteTarget *target, const void *bytes, int32 count) {
  int32 actual = 0;
  const MgErr err = target->append ? FMAppend(target->file, count, &actual, bytes)
                                   : FMWrite(target->file, count, &actual, bytes);
  target->position += uInt32(actual);
  return err;
}

MgErr WriteBigEndianLength(WriteTarget *target, int32 length) {
  const uInt8 bytes[4] = {uInt8(uInt32(length) >> 24), uInt8(uInt32(length) >> 16), uInt8(uInt32(length) >> 8),
                          uInt8(length)};
  return WriteAll(target, bytes, 4);
}

// Seeks to where a write goes. A write from the end itself is appended
// instead: the end is where the bytes land, also after another refnum or
// another process made the file longer, without a seek before each write.
// A file that cannot seek (a pipe, a terminal: it has no position to
// tell) is written at its end, where every write to it goes, instead of
// failing the write. A seek from the start that answers 0 stopped at the
// offset itself.
MgErr SeekForWrite(File file, int32 mode, int32 offset, WriteTarget *target) {
  *target = {file, mode + 1 == kSeekFromEnd && offset == 0, false, 0};
  if (target->append) return kErrNone;
  const MgErr err = FMSeek(file, offset, mode + 1);
  if (err == kErrNone && mode + 1 == kSeekFromStart) *target = {file, false, true, uInt32(offset)};
  int32 position = 0;
  if (err != kErrNone && FMTell(file, &position) != kErrNone) return kErrNone;
  return err;
}

// A string value: a long-string handle (null: empty) or a sub-string.
MgErr WriteString(WriteTarget *target, FileRefNumRec *record, uInt8 code, const void *data, int32 flags) {
  const bool prepend = flags & kFileWritePrependSize;
  const bool convert = flags & kFileWriteConvertEOL;
  const uInt8 *bytes = nullptr;
  int32 length = 0;
  WriteBuffer buffer(record);
  if (code == TypeCode::SubString || convert) {
    // Contiguous bytes of our own, in the flatten buffer.
    LStrHandle *text = buffer.Text();
    if (code == TypeCode::SubString) {
      if (MgErr err = LStrFromSubString(static_cast<const ZRSubStringRef *>(data), text)) return err;
    } else {
      const LStrHandle source = *static_cast<const LStrHandle *>(data);
      const int32 n = source ? (*source)->cnt : 0;
      UHandle h = reinterpret_cast<UHandle>(*text);
      if (MgErr err = DSSetHandleSizeOrNew(&h, n + 4)) return err;
      *text = reinterpret_cast<LStrHandle>(h);
      (**text)->cnt = n;
      if (n) MoveBlock(LStrBuf(*source), LStrBuf(**text), n);
    }
    if (convert) {
      UHandle h = reinterpret_cast<UHandle>(*text);
      if (MgErr err = DSSetHandleSize(h, (**text)->cnt + 4)) return err;
      if (MgErr err = StrHConvertToNative(h, 4, 0, 0)) return err;
      (**text)->cnt = DSGetHandleSize(h) - 4;
    }
    bytes = LStrBuf(**text);
    length = (**text)->cnt;
  } else if (const LStrHandle source = *static_cast<const LStrHandle *>(data)) {
    bytes = LStrBuf(*source);
    length = (*source)->cnt;
  }
  if (prepend) {
    if (MgErr err = WriteBigEndianLength(target, length)) return err;
    if (!length) return kErrNone;
  }
  // Also without bytes: an append of none still moves to the end.
  return WriteAll(target, bytes, length);
}

// Any other value, flattened; without the prepend flag an array's sizes
// are left out.
MgErr WriteFlattened(WriteTarget *target, FileRefNumRec *record, const TypeDesc *type, const void *data, int32 flags) {
  WriteBuffer buffer(record);
  LStrHandle *text = buffer.Text();
  if (MgErr err = FlattenToLStr(text, type, data, (flags & kFileWriteOld450) ? kFlatOld450 : 0)) return err;
  int32 skip = 0;
  const TypeDesc *bare = TDPSkipNames(type);
  if (IsArray(TDCode(bare)) && !(flags & kFileWritePrependSize)) skip = 4 * TDGetU16(bare, 4);
  const int32 length = (**text)->cnt;
  if (skip > length) return kErrBadData;
  return WriteAll(target, LStrBuf(**text) + skip, length - skip);
}
}  // namespace

MgErr RTFileWrite(FileRefNum refnum, const void *typeBase, int32 typeOffset, int32 mode, int32 offset,
                  const TypeDesc *dataType, const void *data, int32 *position, int32 flags) {
  FileRefNumRec *record = FileRefNumRecord(refnum);
  if (!record || mode < 0 || mode >= kFilePosModeCount || !dataType || !data) return kErrArg;
  const TypeDesc *refnumType = TypeAtOffset(typeBase, typeOffset);
  if (const TypeDesc *recordType = refnumType ? DatalogRecordType(refnumType) : nullptr) {
    const MgErr err = DatalogWrite(record->file, &record->currentRecord, recordType, dataType, data);
    if (position) *position = record->currentRecord;
    return err;
  }
  File file = record->file;
  WriteTarget target{};
  MgErr err = SeekForWrite(file, mode, offset, &target);
  if (err == kErrNone) {
    const uInt8 code = TDCode(TDPSkipNames(dataType));
    err = IsString(code) ? WriteString(&target, record, code, data, flags)
                         : WriteFlattened(&target, record, dataType, data, flags);
  }
  // A failed write from the end leaves the position at the end, where the
  // seek before a write at the position would have left it.
  if (err != kErrNone && target.append) (void)FMAppend(file, 0, nullptr, nullptr);
  if (position && err == kErrNone && target.positionKnown) {
    *position = int32(target.position);
  } else if (position) {
    (void)FMTell(file, position);
  }
  return err;
}
