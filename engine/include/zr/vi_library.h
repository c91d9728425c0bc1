// VI libraries: resource files of type 'ZRAR' that hold many files under
// their own names. This header is the stored form: the directory resource
// ('ADir' 0) with its entries, the compressed ('CPRF') and stored ('UCRF')
// copies of the contained files, the palette lists, and the compression
// scheme of entries. Every integer of the stored form is big-endian and
// stays so in the resource handles; the records below are in machine order.
//
// Every reader here checks each length and count against the bytes it is
// given: a malformed library gives kErrBadData (74), never a read outside
// the data and never an allocation larger than the data justifies.
#pragma once

#include "zr/files.h"
#include "zr/resources.h"
#include "zr/types.h"

// Resource types of a library.
constexpr uInt32 kLibDirType = FourCharTag("ADir");         // the directory, id 0
constexpr uInt32 kLibCompressedType = FourCharTag("CPRF");  // a contained file, compressed
constexpr uInt32 kLibStoredType = FourCharTag("UCRF");      // a contained file, unchanged
constexpr uInt32 kLibNameListType = FourCharTag("STR#");    // the name of a VI or control, once
constexpr uInt32 kLibPaletteType = FourCharTag("PLM2");     // palette menu, ids -1 and -2
constexpr uInt32 kLibPaletteNamesType = FourCharTag("CPST");  // file names of the palette items
// Id-0 resources of a VI or control that the library copies under the
// entry's id, in the order of the entry metadata record.
constexpr int32 kLibMetaTypeCount = 9;
extern const uInt32 kLibMetaTypes[kLibMetaTypeCount];  // ICON icl8 CPTM CPCT CPDI STRG HLPP HLPT TITL

// File types of contained files.
constexpr uInt32 kLibFileVI = FourCharTag("ZRIN");
constexpr uInt32 kLibFileControl = FourCharTag("ZRCC");
constexpr uInt32 kLibFileSubroutine = FourCharTag("ZRSB");
constexpr uInt32 kLibFileMenu = FourCharTag("RMNU");

// The palette lists: VIs under id -1 ("paletteMenu"), controls under -2
// ("ctlMenu").
constexpr int32 kLibPaletteVIs = -1;
constexpr int32 kLibPaletteControls = -2;

// Directory layout.
constexpr int32 kADirHeaderSize = 24;
constexpr int32 kADirCountOffset = 20;
constexpr int32 kADirFormat = 2;
constexpr int32 kADirEmptySize = 60;  // header with count 0 and 36 zero bytes
constexpr int32 kADirEntryFixedSize = 32;
// Directory flag of a top-level VI.
constexpr uInt32 kADirTopLevel = 0x10;

// Bytes a directory entry with a name of nameLength characters occupies.
constexpr int32 ADirEntrySize(int32 nameLength) { return (nameLength + 36) & ~3; }

// One directory entry in machine order. Four-character codes keep their
// bytes (FourCharTag order).
struct ADirEntry {
  int32 id;
  uInt32 type;
  uInt32 version;   // converted from big-endian, not checked
  uInt32 flags;
  uInt32 modDate;   // seconds since 1904-01-01
  uInt32 createDate;
  uInt8 name[256];  // Pascal string
};

// Directory images (the bytes of the 'ADir' resource). Offsets are byte
// offsets of entries in the image; the first entry is at kADirHeaderSize.
//
// Checks the header ("adir", format 2) and that all the counted entries
// fit the image; *count gets the number of entries. 74 when malformed.
[[nodiscard]] MgErr ADirCheck(const uInt8 *dir, int32 size, int32 *count);
// Reads the entry at offset; *next gets the offset after it. 74 when the
// entry does not fit the image.
[[nodiscard]] MgErr ADirEntryAt(const uInt8 *dir, int32 size, int32 offset, ADirEntry *entry, int32 *next);
// Offset of the entry named name (case ignored) or with id, -1 when none
// or when the image is malformed.
int32 ADirFindName(const uInt8 *dir, int32 size, ConstPStr name);
int32 ADirFindId(const uInt8 *dir, int32 size, int32 id);
// The largest entry id, 0 for an empty or malformed directory.
int32 ADirLargestId(const uInt8 *dir, int32 size);

// Editing a directory held in an AZ handle (the 'ADir' resource handle;
// the caller marks it changed). The handle must hold a checked directory.
//
// A new empty directory (kADirEmptySize bytes).
[[nodiscard]] MgErr ADirNewEmpty(UHandle *out);
// Appends an entry and raises the count; the bytes after the last entry
// (the zero tail of a new directory) are dropped first.
[[nodiscard]] MgErr ADirAppend(UHandle dir, const ADirEntry &entry);
// Rewrites the fixed fields of the entry at offset (not its name); the two
// reserved words become 0.
[[nodiscard]] MgErr ADirPutFields(UHandle dir, int32 offset, const ADirEntry &entry);
// Removes the entry at offset; later entries move down, the count drops.
[[nodiscard]] MgErr ADirRemove(UHandle dir, int32 offset);
// Gives the entry at offset a new name; the entry grows or shrinks to its
// new padded size and later entries move.
[[nodiscard]] MgErr ADirRename(UHandle dir, int32 offset, ConstPStr name);

// Gets the directory of an open library (its 'ADir' 0 resource, owned by
// the file; give it back with RRelease unless it was changed) and checks
// it: the resource's error, or 74 when malformed.
[[nodiscard]] MgErr ADirGet(ResRefnum library, UHandle *dir, int32 *count);

// The version word of an entry as reported: the stored (big-endian) word
// when valid, else the same bytes read in machine order when that is
// valid, else the bytes as read in machine order.
uInt32 LibReportedVersion(const uInt8 stored[4]);
// A valid version word lies strictly between 0xFFFFFF and 0x11000000 and
// its second-lowest byte is 0x20, 0x40, 0x60 or 0x80.
bool LibVersionValid(uInt32 version);

// Entry compression. A 'CPRF' resource is {u32 length L, presence bitmap
// of ceil(L / 8) bytes (bit k of byte i set when byte 8i + k is not zero),
// the non-zero bytes in order}.
constexpr int32 kLibCompressChunk = 51200;
constexpr int32 kLibExpandPiece = 1048576;
constexpr int32 kLibStoredPiece = 4096;

// Compresses the bytes of an AZ handle into a new AZ handle (*out NULL on
// failure): 2 when memory runs out.
ZR_EXPORT [[nodiscard]] MgErr CompressMem(UHandle in, UHandle *out);
// Hands the next count bytes of the input to buffer; an error ends the
// compression with that error.
typedef MgErr (*LibChunkReader)(void *context, uInt8 *buffer, int32 count);
// Compresses length bytes delivered by reader in chunks of at most
// kLibCompressChunk bytes into a new AZ handle.
[[nodiscard]] MgErr CompressStream(int32 length, LibChunkReader reader, void *context, UHandle *out);
// Frees the scratch buffer that compression keeps between calls (at the
// archive module's shutdown).
void FreeCompressScratch(void);

// Where expansion puts its output: hands out a buffer for the next piece,
// then takes it back filled.
class LibEntrySink {
 public:
  virtual ~LibEntrySink() = default;
  // A buffer of size bytes for the next piece of the output.
  [[nodiscard]] virtual MgErr Reserve(int32 size, uInt8 **buffer) = 0;
  // The buffer last reserved holds its piece.
  [[nodiscard]] virtual MgErr Commit(int32 size) = 0;
};

// A sink into the bytes of a handle already sized for the whole output.
class HandleEntrySink : public LibEntrySink {
 public:
  explicit HandleEntrySink(UHandle h) : h_(h) {}
  [[nodiscard]] MgErr Reserve(int32 size, uInt8 **buffer) override;
  [[nodiscard]] MgErr Commit(int32 size) override;

 private:
  UHandle h_;
  int32 filled_ = 0;
};

// A sink that writes each piece to an open file at its current position.
class FileEntrySink : public LibEntrySink {
 public:
  explicit FileEntrySink(File file) : file_(file) {}
  ~FileEntrySink() override;
  [[nodiscard]] MgErr Reserve(int32 size, uInt8 **buffer) override;
  [[nodiscard]] MgErr Commit(int32 size) override;

 private:
  File file_;
  UHandle buffer_ = nullptr;
};

// Uncompressed length of a 'CPRF' image after checking that its bitmap and
// value bytes are all present: 13 for length 0, 74 when malformed.
[[nodiscard]] MgErr LibCompressedLength(const uInt8 *data, int32 size, int32 *length);
// Expands a 'CPRF' image into the sink in pieces of at most
// kLibExpandPiece bytes; checks as LibCompressedLength first.
[[nodiscard]] MgErr LibExpand(const uInt8 *data, int32 size, LibEntrySink *sink);
// Copies a 'UCRF' image into the sink in pieces of kLibStoredPiece bytes.
[[nodiscard]] MgErr LibCopyStored(const uInt8 *data, int32 size, LibEntrySink *sink);

// Palette items of 'PLM2': {i16 entry id, u8 flags, u8 kind, i32 -1 or
// other, Pascal string, pad to even}, after the header {i16 columns,
// i16 items}.
constexpr int32 kPaletteHeaderSize = 4;
constexpr int32 kPaletteKindVI = 5;
constexpr int32 kPaletteKindControl = 1;
constexpr int32 PaletteItemSize(int32 nameLength) { return (nameLength + 10) & ~1; }
constexpr int32 kPaletteItemAddedTag = -1;  // the word of items added by name

struct PaletteItem {
  int16 id;     // entry id, 0 for an empty slot
  uInt8 flags;
  uInt8 kind;
  int32 tag;    // kPaletteItemAddedTag for items matched by name
  uInt8 name[256];  // "InstrUse" or "DDOUse"
};

// Reads the 'PLM2' header: 74 when the image is shorter than it.
[[nodiscard]] MgErr PaletteHeader(const uInt8 *palette, int32 size, int16 *columns, int16 *items);
// Reads the item at offset (the first is at kPaletteHeaderSize); *next gets
// the offset after it. 74 when the item does not fit the image.
[[nodiscard]] MgErr PaletteItemAt(const uInt8 *palette, int32 size, int32 offset, PaletteItem *item, int32 *next);

// Repairs the count of a 'CPST' string list {u32 count, big-endian like
// every integer of the library, then Pascal strings back to back}:
// when the strings found up to the end of the handle differ in number from
// the stored count, the count is rewritten and *changed set. A handle
// shorter than 4 bytes or whose last string runs past its end is 74.
[[nodiscard]] MgErr LibRepairNameListCount(UHandle list, bool *changed);
