// Reading through file refnums (slots 416 and 413): bytes, lines and typed
// data from a byte-stream file, and the datalog branch for datalog refnum
// types. End of file is not a failure of the data already read: the read
// answers 4 together with the partial data.
#include <algorithm>
#include <cstring>
#include <string>

#include "exec/files/datalog.h"
#include "exec/files/file_prims_array_read.h"
#include "zr/file_prims.h"
#include "exec/files/file_refnum_record.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {
// Byte reads above this count size themselves from the bytes left first.
constexpr int32 kCheckedCount = 0x100000;
// Line reads take the file in chunks of this many bytes.
constexpr int32 kLineChunk = 1024;

// Sets the string to count bytes of room and a length of count.
MgErr SizeText(LStrHandle *text, int32 count) {
  UHandle h = reinterpret_cast<UHandle>(*text);
  if (MgErr err = DSSetHandleSizeOrNew(&h, count + 4)) return err;
  *text = reinterpret_cast<LStrHandle>(h);
  (**text)->cnt = count;
  return kErrNone;
}

// Step 4 of a read: count bytes (-1: to the end) into *text, or past them
// without a string.
MgErr ReadBytes(File file, int32 count, LStrHandle *text) {
  if (!text) return count == -1 ? FMSeek(file, 0, kSeekFromEnd) : FMSeek(file, count, kSeekFromCurrent);
  if (count == 0) return SizeText(text, 0);
  bool ended = false;
  if (count == -1 || count > kCheckedCount) {
    int32 position = 0, end = 0;
    if (MgErr err = FMTell(file, &position)) return err;
    if (MgErr err = FGetEOF(file, &end)) return err;
    const int32 left = end > position ? end - position : 0;
    if (count == -1 || left < count) {
      count = left;
      ended = true;
    }
  }
  if (MgErr err = SizeText(text, count)) return err;
  int32 actual = 0;
  const MgErr err = FMRead(file, count, &actual, LStrBuf(**text));
  if (err != kErrNone && err != kErrEOF) {
    (**text)->cnt = 0;
    return err;
  }
  if (actual < count) {
    (void)SizeText(text, actual);  // shrinking never fails
    ended = true;
  }
  return ended ? kErrEOF : kErrNone;
}

// Step 3 of a read: one line, its end (CR, LF or CR LF) included; at most
// count bytes when count is above 0. The file is left just after the line.
MgErr ReadLine(File file, int32 count, LStrHandle *text) {
  int32 start = 0;
  if (MgErr err = FMTell(file, &start)) return err;
  std::string line;
  uInt8 chunk[kLineChunk + 1];
  MgErr answer = kErrNone;
  for (;;) {
    int32 want = kLineChunk;
    if (count > 0) want = std::min<int32>(want, count - int32(line.size()));
    int32 actual = 0;
    const MgErr err = FMRead(file, want, &actual, chunk);
    if (err != kErrNone && err != kErrEOF) return err;
    const void *endAt = nullptr;
    for (int32 i = 0; i < actual && !endAt; ++i)
      if (chunk[i] == '\r' || chunk[i] == '\n') endAt = chunk + i;
    if (endAt) {
      int32 length = int32(static_cast<const uInt8 *>(endAt) - chunk) + 1;
      if (chunk[length - 1] == '\r') {
        if (length < actual) {
          if (chunk[length] == '\n') ++length;
        } else {
          // The chunk ends with CR: its LF, if any, is the next byte.
          int32 one = 0;
          if (FMRead(file, 1, &one, chunk + actual) == kErrNone && one == 1 && chunk[actual] == '\n') ++length;
        }
      }
      line.append(reinterpret_cast<const char *>(chunk), size_t(length));
      break;
    }
    line.append(reinterpret_cast<const char *>(chunk), size_t(actual));
    if (actual < want) {
      answer = kErrEOF;
      break;
    }
    if (count > 0 && int32(line.size()) >= count) break;
  }
  if (MgErr err = FMSeek(file, start + int32(line.size()), kSeekFromStart)) return err;
  if (text) {
    if (MgErr err = SizeText(text, int32(line.size()))) return err;
    if (!line.empty()) std::memcpy(LStrBuf(**text), line.data(), line.size());
  }
  return answer;
}

// Step 5: native line ends of the text become LF.
MgErr ConvertFromNative(LStrHandle text) {
  if (!text) return kErrNone;
  UHandle h = reinterpret_cast<UHandle>(text);
  if (MgErr err = DSSetHandleSize(h, (*text)->cnt + 4)) return err;
  if (MgErr err = StrHConvertFromNative(h, 4, 0, 0)) return err;
  (*text)->cnt = DSGetHandleSize(h) - 4;
  return kErrNone;
}

// One value of the type from the file's position.
MgErr ReadValue(File file, const TypeDesc *type, int32 flags, void *data) {
  if (!data) return kErrArg;
  FileInputBuf source(file);
  ZRDataReader reader(&source, FlattenVersionOfFlags(flags), 0, &kBigEndianizer);
  reader.ReadData(type, data, 1);
  const MgErr err = reader.Error();
  // A value cut by the end of the file.
  return err == kErrBadData || err == kErrFlatTooShort ? kErrEOF : err;
}

int32 DimensionsOf(const TypeDesc *arrayType) {
  return arrayType && TDCode(TDPSkipNames(arrayType)) == TypeCode::Array ? TDGetU16(TDPSkipNames(arrayType), 4) : 1;
}

MgErr ReadDatalog(FileRefNumRec *record, const TypeDesc *recordType, const FileReadParams *params, int32 *count,
                  const TypeDesc *arrayType, int32 flags, void *data) {
  const int32 readerFlags = FlattenFlagsOfCallerFlags(flags);
  if (!count)
    return DatalogRead(record->file, &record->currentRecord, recordType, params->mode, params->offset, readerFlags,
                       data);
  return DatalogReadRecords(record->file, &record->currentRecord, recordType, params->mode, params->offset,
                            DimensionsOf(arrayType), count, readerFlags, static_cast<UHandle *>(data));
}

// Empties the data the caller asked for after a failed read.
void EmptyData(const TypeDesc *type, void *data) {
  if (!data || !type) return;
  (void)DeflateSubData(type, data, nullptr);
}
}  // namespace

MgErr RTFileRead(const FileReadParams *params, int32 *count, int32 lineMode, int32 *position, void *data,
                 const TypeDesc *arrayType, int32 /*arrayWord*/, int32 flags) {
  if (!params) return kErrArg;
  FileRefNumRec *record = FileRefNumRecord(params->refnum);
  if (!record || params->mode < 0 || params->mode >= kFilePosModeCount) return kErrArg;
  const TypeDesc *refnumType = TypeAtOffset(params->refnumTypeBase, params->refnumTypeOffset);
  const TypeDesc *valueType = TypeAtOffset(params->valueTypeBase, params->valueTypeOffset);
  const bool typed = valueType != nullptr && !lineMode;
  // A typed one-dimensional read of -1 reads to the end; other counts must
  // not be negative.
  if (count && *count < (typed && DimensionsOf(arrayType) == 1 ? -1 : 0)) return kErrArg;
  if (const TypeDesc *recordType = refnumType ? DatalogRecordType(refnumType) : nullptr) {
    const MgErr err = ReadDatalog(record, recordType, params, count, arrayType, flags, data);
    if (position) *position = record->currentRecord;
    return err;
  }
  File file = record->file;
  MgErr err = FMSeek(file, params->offset, params->mode + 1);
  if (err == kErrNone) {
    if (typed && count)
      err = ReadArrayFromFile(file, arrayType, count, FlattenFlagsOfCallerFlags(flags), static_cast<UHandle *>(data));
    else if (typed)
      err = ReadValue(file, valueType, FlattenFlagsOfCallerFlags(flags), data);
    else if (lineMode)
      err = ReadLine(file, count ? *count : 0, static_cast<LStrHandle *>(data));
    else
      err = ReadBytes(file, count ? *count : -1, static_cast<LStrHandle *>(data));
  }
  if (!typed && data && params->convertLineEnds && (err == kErrNone || err == kErrEOF)) {
    if (MgErr converted = ConvertFromNative(*static_cast<LStrHandle *>(data))) err = converted;
  }
  if (position) (void)FMTell(file, position);
  if (err != kErrNone && err != kErrEOF) {
    if (typed) EmptyData(count ? arrayType : valueType, data);
    else if (data && *static_cast<LStrHandle *>(data)) (**static_cast<LStrHandle *>(data))->cnt = 0;
  }
  return err;
}

MgErr RTFileReadAuto(uintptr_t fileOrPath, int32 isPath, int32 count, int32 convertLineEnds, FileRefNum *refnum,
                     LStrHandle *text) {
  if (count < -1) return kErrArg;
  FileRefNum used = 0;
  if (isPath) {
    if (MgErr err = RTFileOpenCreateReplace(reinterpret_cast<Path>(fileOrPath), 0, kAccessRead, &used)) return err;
  } else {
    used = FileRefNum(fileOrPath);
  }
  File file = nullptr;
  if (FRefNumToFD(used, &file) != kErrNone) return kErrArg;
  MgErr err = ReadBytes(file, count, text);
  if (text && convertLineEnds && (err == kErrNone || err == kErrEOF)) {
    if (MgErr converted = ConvertFromNative(*text)) err = converted;
  }
  if (isPath && !refnum) {
    (void)RTFileClose(used);
  } else if (refnum) {
    *refnum = used;
  }
  return err;
}
