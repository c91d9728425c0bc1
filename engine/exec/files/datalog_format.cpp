// The datalog file's layout: the header, the version words, the checks of
// a file's shape against its size and the walk through the radix index.
// Every count and offset read from the file is checked against the file's
// size before it is used, so a damaged file answers 6, never reads or
// allocates beyond what it holds.
#include <algorithm>

#include "exec/files/datalog_internal.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/flatten.h"
#include "zr/type_mutation.h"

namespace datalog {

// Each byte is widened before its shift, because 0x80 or more shifted left by 24 would overflow an
// int. Bytes 06 00 20 00 give 0x06002000.
uInt32 GetBE32(const uInt8 *p) { return uInt32(p[0]) << 24 | uInt32(p[1]) << 16 | uInt32(p[2]) << 8 | p[3]; }

void PutBE32(uInt8 *p, uInt32 v) {
  p[0] = uInt8(v >> 24);
  p[1] = uInt8(v >> 16);
  p[2] = uInt8(v >> 8);
  p[3] = uInt8(v);
}

void EncodeHeader(const Header &header, uInt8 *bytes) {
  bytes[0] = 'D', bytes[1] = 'T', bytes[2] = 'L', bytes[3] = 'G';
  PutBE32(bytes + 4, header.version);
  PutBE32(bytes + 8, header.count);
  PutBE32(bytes + 12, header.root);
}

// Reads exactly n bytes or fails: a short read that FMRead reports as success becomes kErrEOF. The
// file position moves and is not put back.
MgErr ReadAt(File file, int32 offset, int32 n, void *bytes) {
  if (MgErr err = FMSeek(file, offset, kSeekFromStart)) return err;
  int32 got = 0;
  const MgErr err = FMRead(file, n, &got, static_cast<UPtr>(bytes));
  return err ? err : got == n ? kErrNone : kErrEOF;
}

MgErr WriteAt(File file, int32 offset, int32 n, const void *bytes) {
  if (MgErr err = FMSeek(file, offset, kSeekFromStart)) return err;
  int32 put = 0;
  const MgErr err = FMWrite(file, n, &put, bytes);
  return err ? err : put == n ? kErrNone : kErrIO;
}

MgErr WriteHeader(File file, const Header &header) {
  uInt8 bytes[kHeaderSize];
  EncodeHeader(header, bytes);
  return WriteAt(file, 0, kHeaderSize, bytes);
}

namespace {

// Walks the record type as the version computation does. Every type
// counts as the newest written version; the walk reports the codes that a
// record type should not hold and notes measurement data.
void WalkForVersion(const TypeDesc *td, int32 depth, bool *measure) {
  // Bounds the recursion on nested types; whatever lies deeper is not visited.
  if (depth > kTDMaxDepth) return;
  const uInt8 code = TDCode(td);
  switch (code) {
    case TypeCode::Array: case TypeCode::PtrArray: case TypeCode::SubArray:
      WalkForVersion(TDPArrayElement(td), depth + 1, measure);
      break;
    case TypeCode::Cluster: case TypeCode::UnionType:
      for (int32 i = 0, n = TDGetU16(td, 4); i < n; ++i) WalkForVersion(NthTDPtr(td, i), depth + 1, measure);
      break;
    case TypeCode::MeasureType:
      *measure = true;
      WalkForVersion(td + 6, depth + 1, measure);
      break;
    case TypeCode::NamedType:
      WalkForVersion(TDNamedInner(td), depth + 1, measure);
      break;
    case TypeCode::InPlaceWrap: case TypeCode::EmptyWrap:
      WalkForVersion(td + 4, depth + 1, measure);
      break;
    case TypeCode::OptionalType:
      if (TDGetU16(td, 4) != 0) WalkForVersion(td + 6, depth + 1, measure);
      break;
    case TypeCode::CString: case TypeCode::PString: case 0x36:
    case TypeCode::Ptr80: case TypeCode::Ptr81: case 0x82: case TypeCode::PtrWrap: case 0xFF:
      // Only logged: the walk goes on and the version is not affected.
      DPrintf("datalog version of type code 0x%x: shouldn't happen?", int(code));
      break;
    default:
      break;
  }
}

}  // namespace

// The number does not depend on the type; the walk serves its log lines and measure, which may be
// null when only the version is wanted.
uInt32 WrittenVersion(const TypeDesc *recordType, bool *measure) {
  bool found = false;
  if (recordType) WalkForVersion(recordType, 0, &found);
  if (measure) *measure = found;
  return std::min(kCurrentTDVersion, kNewestWrittenVersion);
}

// Versions 2 and 3 are stored as plain small numbers and are mapped here to the packed form; any
// other version passes through unchanged.
uInt32 DescriptorVersion(uInt32 fileVersion) {
  if (fileVersion == 2) return 0x04008000;
  if (fileVersion == 3) return 0x05008000;
  return fileVersion;
}

// The flags combine: a version 2 file with measurement data gets both.
int32 ReaderFlags(uInt32 fileVersion, bool measure) {
  int32 flags = fileVersion == 2 ? kFlatOld450 : 0;
  if (fileVersion < kMeasureDataFormBelow && measure) flags |= kFlatOld700a;
  return flags;
}

bool IsVariableRecord(const TypeDesc *recordType) { return TDHasHandles(recordType, 0) != 0; }

// Counts the levels needed to reach the last record, at seven bits of its number per level. With
// 128 records the last is 127 and one level is enough; with 129 it is 128 and takes two. An empty
// file counts as one level.
int32 IndexDepth(uInt32 count) {
  int32 depth = 1;
  for (uInt32 last = count > 0 ? count - 1 : 0; last >= uInt32(kIndexWays); last >>= 7) ++depth;
  return depth;
}

// Tells how many records of the in-memory size, preallocated parts included, fit in the file's
// size or 16 MiB, whichever is larger. A 1000-byte file with 64-byte records gives 16777216 / 64 =
// 262144. Zero means that not even one record fits, which WriteConverted refuses; a type of no
// size gets the largest int32.
int32 RecordsWithRoom(const Layout &layout, const TypeDesc *recordType) {
  constexpr int64 kSmallFileRoom = int64(16) << 20;
  const int64 each = std::max<int64>(DataSize(recordType), 0) + TDPreallocatedSize(recordType);
  if (each <= 0) return 0x7FFFFFFF;
  return int32(std::min<int64>(std::max<int64>(layout.fileSize, kSmallFileRoom) / each, 0x7FFFFFFF));
}

MgErr CheckBlockOffset(const Layout &layout, uInt32 offset) {
  // Widened to 64 bits, so an offset near 0xFFFFFFFF plus the block size cannot wrap round and
  // pass.
  const bool inside = int64(offset) >= layout.FirstRecord() && int64(offset) + kIndexBlockBytes <= layout.fileSize;
  return inside ? kErrNone : kErrIO;
}

MgErr LoadLayout(File file, const TypeDesc *recordType, int32 readerFlags, Layout *layout) {
  *layout = Layout();
  if (MgErr err = FGetEOF(file, &layout->fileSize)) return err;
  uInt8 probe[kProbeSize];
  if (ReadAt(file, 0, kProbeSize, probe) != kErrNone) return kErrIO;
  if (probe[0] != 'D' || probe[1] != 'T' || probe[2] != 'L' || probe[3] != 'G') return kErrIO;
  Header &header = layout->header;
  header.version = GetBE32(probe + 4);
  header.count = GetBE32(probe + 8);
  header.root = GetBE32(probe + 12);
  layout->typeSize = int32(probe[16]) << 8 | probe[17];
  if (header.version < kOldestVersion || header.version > kCurrentTDVersion) return kErrIO;
  if (layout->typeSize < 4 || layout->FirstRecord() > layout->fileSize || header.count > 0x7FFFFFFF) return kErrIO;
  layout->variable = IsVariableRecord(recordType);
  if (layout->variable) {
    // Every record has a 4-byte index entry in the file.
    if (int64(header.count) * 4 > layout->fileSize) return kErrIO;
    // A new file has root 0 and no index block, so the root is checked only when there are
    // records.
    return header.count == 0 ? kErrNone : CheckBlockOffset(*layout, header.root);
  }
  layout->recordSize = FlatSizeFlags(recordType, nullptr, readerFlags);
  // The count is held to the file size as well, because for records of zero bytes the end test
  // below would pass with any count.
  if (layout->recordSize < 0 || header.count > uInt32(layout->fileSize)) return kErrIO;
  const int64 end = layout->FirstRecord() + int64(header.count) * layout->recordSize;
  return end <= layout->fileSize ? kErrNone : kErrIO;
}

// Needs a layout that LoadLayout accepted, since the root block is checked there and not here, and
// a k within the record count, which is not tested. *offset is set only on success.
MgErr RecordOffset(File file, const Layout &layout, int32 k, int32 *offset) {
  if (!layout.variable) {
    *offset = layout.FirstRecord() + k * layout.recordSize;
    return kErrNone;
  }
  uInt32 block = layout.header.root;
  for (int32 level = IndexDepth(layout.header.count) - 1; level >= 0; --level) {
    uInt8 entry[4];
    // Takes seven bits of k per level, highest first. For k = 300 in two levels the slots are 300
    // >> 7 = 2 and 300 & 127 = 44, and 2 * 128 + 44 = 300.
    const int32 slot = (k >> (7 * level)) & (kIndexWays - 1);
    if (ReadAt(file, int32(block) + 4 * slot, 4, entry) != kErrNone) return kErrIO;
    const uInt32 next = GetBE32(entry);
    if (level > 0) {
      if (MgErr err = CheckBlockOffset(layout, next)) return err;
      block = next;
    } else if (int64(next) < layout.FirstRecord() || int64(next) > layout.fileSize) {
      return kErrIO;
    } else {
      *offset = int32(next);
    }
  }
  return kErrNone;
}

}  // namespace datalog

const TypeDesc *DatalogRecordType(const TypeDesc *refnumType) {
  if (!refnumType) return nullptr;
  const TypeDesc *td = TDPSkipNames(refnumType);
  if (TDCode(td) != TypeCode::Refnum || TDGetU16(td, 4) != 1 || TDSize(td) < 10) return nullptr;
  // The result points into refnumType and is no copy, so it lasts only as long as that descriptor.
  return DefinedType(td + 6) ? td + 6 : nullptr;
}
