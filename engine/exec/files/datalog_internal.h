// What the datalog files share among themselves: the file's layout, the
// header, the stored record type and the radix index.
//
// A datalog file is a 16-byte header {"DTLG", u32 version, u32 record
// count, u32 index root}, the record type's stored descriptor (its u16 size
// n first), then the records, all big-endian. Records of a type without
// handles have one flat size s and record k lies at 16 + n + k * s. Records
// of other types are found through a radix tree of 512-byte index blocks
// of 128 u32 file offsets: with c records the tree has D levels, D the
// number of base-128 digits of c - 1 (at least 1), and record k is entry
// (k >> 7j) & 127 at level j, from the root (level D - 1) down to level 0,
// whose entries are the records' offsets. A new root is appended before
// record 0 and before every record whose index is a power of 128 (its entry
// 0 the old root); a level-0 block is appended before every record 128m, so
// the records of one group of 128 lie one after another.
#pragma once

#include "exec/files/datalog.h"
#include "zr/type_mutation.h"

namespace datalog {

constexpr int32 kHeaderSize = 16;
constexpr int32 kProbeSize = 20;  // the header and the stored type's size word
constexpr int32 kIndexWays = 128;
constexpr int32 kIndexBlockBytes = kIndexWays * 4;
constexpr uInt32 kOldestVersion = 2;
constexpr uInt32 kNewestWrittenVersion = 0x07008000;
constexpr uInt32 kConvertBelowVersion = 0x06002000;
constexpr uInt32 kMeasureDataFormBelow = 0x07004034;

struct Header {
  uInt32 version = 0;
  uInt32 count = 0;
  uInt32 root = 0;
};

// A file's shape as the record accesses need it, checked against the file:
// n the stored type's size, s the flat size of a fixed-size record (0 for
// variable-size ones), the file's size.
struct Layout {
  Header header;
  int32 typeSize = 0;
  int32 recordSize = 0;
  bool variable = false;
  int32 fileSize = 0;
  int32 FirstRecord() const { return kHeaderSize + typeSize; }
};

// Big-endian fields.
uInt32 GetBE32(const uInt8 *p);
void PutBE32(uInt8 *p, uInt32 v);
void EncodeHeader(const Header &header, uInt8 *bytes);

// Reads n bytes at a file offset: 4 when the file ends first.
[[nodiscard]] MgErr ReadAt(File file, int32 offset, int32 n, void *bytes);
[[nodiscard]] MgErr WriteAt(File file, int32 offset, int32 n, const void *bytes);
[[nodiscard]] MgErr WriteHeader(File file, const Header &header);

// The version word a new file of the record type is written with; *measure
// (may be null) tells whether the type holds measurement data.
uInt32 WrittenVersion(const TypeDesc *recordType, bool *measure);
// The version a file's version counts as for descriptor conversion.
uInt32 DescriptorVersion(uInt32 fileVersion);
// The data reader flags for the records of a file of that version.
int32 ReaderFlags(uInt32 fileVersion, bool measure);
// Whether records of the type hold handles, which puts them in the index.
bool IsVariableRecord(const TypeDesc *recordType);
int32 IndexDepth(uInt32 count);

// How many records of the type a read may hold in memory before it has read
// them. Each is made as the type's default value first: its own bytes, and
// its fixed and bounded strings and arrays at full capacity, so the records
// may take no more bytes than the file holds, or 16 MiB for a smaller file:
// a file cannot justify more. 0 when not even one record's default fits,
// which only a damaged record type asks for.
int32 RecordsWithRoom(const Layout &layout, const TypeDesc *recordType);

// Reads the header and the stored type's size and checks them, the record
// count and the index root against the file's size; 6 when they do not fit.
// s is the record type's flat size in the data version of readerFlags.
[[nodiscard]] MgErr LoadLayout(File file, const TypeDesc *recordType, int32 readerFlags, Layout *layout);
// The file offset of record k < count; 6 when an index entry points
// outside the file.
[[nodiscard]] MgErr RecordOffset(File file, const Layout &layout, int32 k, int32 *offset);
// The offset of the index block that one more entry at that level would
// read; 6 when it lies outside the file.
[[nodiscard]] MgErr CheckBlockOffset(const Layout &layout, uInt32 offset);

// The record type a file stores, in machine order and the current form, in
// an AZ handle: 71 when it is missing, damaged or undefined, 6 for a
// version-3 type that fails the old-type test. *mutated tells whether the
// mutation to the current form changed it.
struct StoredType {
  UHandle td = nullptr;
  bool mutated = false;
  StoredType() = default;
  StoredType(const StoredType &) = delete;
  StoredType &operator=(const StoredType &) = delete;
  ~StoredType();
  const TypeDesc *RecordType() const;
};
[[nodiscard]] MgErr LoadStoredType(File file, uInt32 fileVersion, int32 typeSize, StoredType *stored);

}  // namespace datalog

// The rename that puts a converted file in place of the old one; tests
// replace it to make it fail.
extern MgErr (*gDatalogRenameOver)(Path from, Path to);
