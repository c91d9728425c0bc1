// Link info: the stored list of what a VI, its panel heap, its data space
// or a subroutine code file refers to by name ('LIvi', 'LIfp', 'LIds',
// 'LIsb' resources, and blocks sent to a peer). Big-endian throughout;
// every field starts at an even offset.
//
//   section: u16 1 | class | name | u16 public qualifier words, the words |
//            u32 entry count | entries | u16 3
//   entry:   u16 2 | class | name | u32 N | N x u32 offsets | u16 W |
//            2 x W bytes of qualifier | flat path ("PTH0") | 12 reserved
//            bytes, except in sections whose public is 'ZRSB'
//
// Names are Pascal strings and, like the flat path, are followed by a zero
// byte when that leaves the next field at an odd offset. The qualifier is
// a stored type descriptor whose size word was replaced by W; its size is
// 2 x W + 2. Sections follow one another while the next word is 1.
//
// A block comes from a file or a peer, so it is read in two steps: the
// check walks it all, every tag, count, name, offset list, qualifier and
// path against the bytes left, before anything is made of it; the reader
// then hands out the checked fields one by one, as pointers into the
// block.
#pragma once

#include "zr/linker.h"
#include "zr/path.h"
#include "zr/types.h"

constexpr int32 kLinkInfoReservedBytes = 12;
// The section, entry and end tags.
constexpr uInt16 kLinkInfoSectionTag = 1;
constexpr uInt16 kLinkInfoEntryTag = 2;
constexpr uInt16 kLinkInfoEndTag = 3;
// The resource types of the link info of a VI, its panel heap, its data
// space and a subroutine code file.
constexpr uInt32 kLinkInfoVIType = FourCharTag("LIvi");
constexpr uInt32 kLinkInfoPanelType = FourCharTag("LIfp");
constexpr uInt32 kLinkInfoDataSpaceType = FourCharTag("LIds");
constexpr uInt32 kLinkInfoSubroutineType = FourCharTag("LIsb");

// The header of one section, its name pointing into the block.
struct LinkInfoSection {
  uInt32 publicClass;
  ConstPStr name;
  uInt32 entryCount;
};

// One entry, every pointer into the block.
struct LinkInfoEntry {
  uInt32 linkClass;
  ConstPStr name;
  uInt32 offsetCount;
  const uInt8 *offsets;     // offsetCount big-endian u32
  int32 qualifierWords;     // W; 0 when the entry has no qualifier
  const uInt8 *qualifier;   // the 2 x W bytes after W
  const uInt8 *flatPath;    // the flattened path
  int32 flatPathLength;     // its bytes, without the pad byte
};

// Reads a block field group by field group. Every read checks what it
// reads against the bytes left and fails with 74 and a fault text (the
// internal error to report); nothing is allocated. Run over a block that
// LinkInfoCheck accepted, the reads cannot fail.
class LinkInfoReader {
 public:
  LinkInfoReader(const uInt8 *block, int32 length) : block_(block), length_(length < 0 ? 0 : length) {}
  // True when a section starts at the reading position.
  bool AtSection() const;
  [[nodiscard]] MgErr ReadSection(LinkInfoSection *section);
  // An entry of the section last read.
  [[nodiscard]] MgErr ReadEntry(LinkInfoEntry *entry);
  // The end tag of the section last read.
  [[nodiscard]] MgErr ReadSectionEnd();
  int32 Position() const { return at_; }
  // What made the last read fail.
  const char *Fault() const { return fault_; }

 private:
  MgErr Fail(const char *fault);
  bool Take(int32 bytes, const uInt8 **at);
  bool TakeWord(uInt16 *word);
  bool TakeLong(uInt32 *value);
  bool TakeName(ConstPStr *name);
  bool TakePad();

  const uInt8 *block_;
  int32 length_;
  int32 at_ = 0;
  uInt32 sectionClass_ = 0;
  const char *fault_ = "";
};

// 0 when the whole block is sound, else 74 (2 when a qualifier could not
// be copied to be checked) with the fault text in *fault (when given). The
// block must start with a section.
[[nodiscard]] MgErr LinkInfoCheck(const uInt8 *block, int32 length, const char **fault);

// The entry's offset number index (from 0) in machine order.
int32 LinkInfoEntryOffset(const LinkInfoEntry &entry, uInt32 index);
// The entry's qualifier as a type descriptor in machine order, in a new DS
// pointer of 2 x W + 2 bytes (null when the entry has none): 0, 2, or 74
// for a descriptor that does not convert.
[[nodiscard]] MgErr LinkInfoEntryQualifier(const LinkInfoEntry &entry, UPtr *descriptor);
// The entry's path, null for the empty path (or a NULL path): 0, 2 or 74.
[[nodiscard]] MgErr LinkInfoEntryPath(const LinkInfoEntry &entry, Path *path);

// An entry to write: offsets in machine order, the qualifier a machine-
// order descriptor (its size word first) or null, the path null for none.
struct LinkInfoEntryOut {
  uInt32 linkClass;
  ConstPStr name;
  int32 offsetCount;
  const int32 *offsets;
  const uInt8 *qualifier;
  Path path;
};

// Writes a block into buffer, or only counts its size when buffer is
// null. Writes past capacity are not made and mark the writer overrun.
class LinkInfoWriter {
 public:
  LinkInfoWriter(uInt8 *buffer, int32 capacity) : buffer_(buffer), capacity_(buffer ? capacity : 0) {}
  void BeginSection(uInt32 publicClass, ConstPStr name, uInt32 entryCount);
  // 0; 1 for a qualifier whose size word is odd or below 2; 2 without
  // memory; 116 for a qualifier that does not convert to stored order.
  [[nodiscard]] MgErr AddEntry(const LinkInfoEntryOut &entry);
  void EndSection();
  int32 Size() const { return at_; }
  bool Overran() const { return overran_; }

 private:
  // Where the next count bytes go (null while counting or when they do
  // not fit); the position moves on either way.
  uInt8 *Room(int32 count);
  // bytes null: zeros.
  void Put(const void *bytes, int32 count);
  void PutWord(uInt16 word);
  void PutLong(uInt32 value);
  void PutName(ConstPStr name);
  void PutPad();

  uInt8 *buffer_;
  int32 capacity_;
  int32 at_ = 0;
  uInt32 sectionClass_ = 0;
  bool overran_ = false;
};

// ---------------------------------------------------------------------
// Link info and the linker

// Reads a block for owner: a public per section (each of ownerClass, the
// class the owner is: a section of any other class is refused) with a
// reference per entry ('POLY' entries skipped, a second entry of a name
// and class merged into the first with the warning "Purging redundant
// reference"); items without a public are loaded (LinkObjLoad) unless an
// earlier entry of the section answered 5 or 6, and references are bound.
// The link status: 1 at the start, then the status of each load; 0 with
// an internal warning for a malformed block or a public already present.
// A load flag of AddLinkInfo's own: read the block and bind what is in
// memory, loading nothing (a block read for inspection, or from a fuzzer).
constexpr int32 kLinkInfoNoLoad = 0x40000000;
int32 AddLinkInfo(void *owner, uInt32 ownerClass, UHandle block, Path ownerPath, int32 loadFlags);
// A new AZ handle with the public's section (reserved bytes zero): 0; 2
// without memory; 1 or 116 for a qualifier that cannot be stored. A null
// public gives a null handle and 0.
[[nodiscard]] MgErr GetLinkInfo(const LinkObj *pub, UHandle *out);
