// Private declarations of the resource-file family: the stored form, the
// open file object, its map and the reader-writer over it.
#pragma once

#include <atomic>
#include <cstring>

#include "platform/files/file_stamp.h"
#include "zr/files.h"
#include "zr/resources.h"
#include "zr/thread.h"
#include "zr/types.h"
#include "zr/zone_handle.h"

// The stored form of a resource file: a 32-byte header, a data section of
// length-prefixed items and a map {header copy, reserved words, file
// attributes, type list, reference lists, name list}, all big-endian on
// disk. In memory the engine keeps the header and the map in machine order;
// four-character codes and names keep their stored bytes.
namespace rsrc {

constexpr int32 kHeaderSize = 32;
constexpr int32 kMapFixedSize = 52;  // header copy, two reserved words, attributes, list offsets
constexpr int32 kTypeEntrySize = 12;
constexpr int32 kRefEntrySize = 20;
constexpr int16 kVersion = 3;
constexpr uInt32 kMagic = FourCharTag("RSRC");

// Header fields (also the first 32 bytes of the map).
enum : int32 {
  kHdrMagic = 0,
  kHdrCrLf = 4,
  kHdrVersion = 6,
  kHdrFileType = 8,
  kHdrCreator = 12,
  kHdrMapOffset = 16,
  kHdrMapSize = 20,
  kHdrDataOffset = 24,
  kHdrDataSize = 28,
};
// Map fields after the header copy.
enum : int32 {
  kMapReserved1 = 32,
  kMapReserved2 = 36,
  kMapFileAttrs = 40,
  kMapTypeListOffset = 44,
  kMapNameListOffset = 48,
};
// Fields of a type entry (after the type count) and of a reference entry.
enum : int32 {
  kTypeCode = 0,
  kTypeCountMinus1 = 4,
  kTypeRefListOffset = 8,
  kRefId = 0,
  kRefNameOffset = 4,
  kRefAttrs = 8,
  kRefDataOffset = 12,
  kRefHolder = 16,  // reserved on disk; in memory the resource's holder
};

inline uInt32 Load32(const uInt8 *p) {
  uInt32 v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uInt8 *p, uInt32 v) { std::memcpy(p, &v, 4); }
inline int32 LoadI32(const uInt8 *p) { return int32(Load32(p)); }
inline int16 Load16(const uInt8 *p) {
  int16 v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void Store16(uInt8 *p, int16 v) { std::memcpy(p, &v, 2); }

// Bytes a data item of n bytes occupies: its length word, the data and
// zero padding to a multiple of 4.
inline uInt32 ItemSize(uInt32 n) { return (n + 7) & ~3u; }

// Converts the header's version and four offsets between the stored order
// and the machine's (the same swap both ways).
void SwapHeader(uInt8 *header);
// True when the 32 bytes (machine order) are a header the engine reads:
// magic "RSRC" and version 2, or version 3 and more with CR LF after the
// magic.
bool IsValidHeader(const uInt8 *header);
// The header of a new, empty file (machine order).
void MakeEmptyHeader(uInt8 *header, uInt32 type, uInt32 creator);

// Converts a stored map of length bytes to machine order, checking every
// count and offset against the length: 0, or 6 for a map that does not
// hold the type list, reference lists and names it describes (the map is
// then left partly converted and must be discarded).
[[nodiscard]] MgErr MapToMachine(uInt8 *map, int32 length);
// Converts a map held in machine order (checked when it was read) to the
// stored order. The reserved fifth word of each reference entry is written
// as 0, so the holders kept there never reach the disk.
void MapToStored(uInt8 *map, int32 length);

}  // namespace rsrc

// The objects behind open resource files: the file access object, the
// resource file with its map in machine order, the reference-counted
// holders of its resources and the interfaces that lookups go through.

static_assert(sizeof(void *) == 4, "the map keeps each resource's holder in a 4-byte word");

class ZRResFile;

// The bytes of one resource.
class ResData {
 public:
  virtual ~ResData() = default;
  // Drops the reference to the bytes without freeing them.
  virtual void Forget() = 0;
  virtual int32 Size() const = 0;
  virtual UPtr Pointer() const = 0;
  // An AZ handle holding the bytes; NULL without memory.
  virtual UHandle Handle() = 0;
  virtual bool IsHandle(UHandle h) const = 0;
};
// The three kinds: an AZ handle the file owns, bytes inside the file's
// read-only view or image (a handle copy is made on first request), and
// a zone handle the file owns (likewise copied on request).
[[nodiscard]] ResData *NewHandleData(UHandle h);
[[nodiscard]] ResData *NewViewData(const uInt8 *bytes, int32 length);
[[nodiscard]] ResData *NewZoneData(ZoneHandle zh);

// One loaded resource: its bytes and the file it belongs to (NULL once
// detached). The per-resource operations find the resource's entry in the
// owner's map under the resource lock.
class DataHolder {
 public:
  DataHolder(ZRResFile *owner, ResData *data) : owner_(owner), data_(data) {}
  ~DataHolder() { delete data_; }
  DataHolder(const DataHolder &) = delete;
  DataHolder &operator=(const DataHolder &) = delete;

  [[nodiscard]] MgErr Release();
  [[nodiscard]] MgErr MarkChanged();
  [[nodiscard]] MgErr Detach();
  [[nodiscard]] MgErr SetAttrs(int32 attributes);
  int32 EntrySize();  // -1 when the entry is not found
  [[nodiscard]] MgErr Info(int32 *id, uInt32 *type, PStr name);
  [[nodiscard]] MgErr Attrs(int32 *attributes);
  UHandle Handle() { return data_ ? data_->Handle() : nullptr; }
  int32 Size() const { return data_ ? data_->Size() : 0; }
  UPtr Pointer() const { return data_ ? data_->Pointer() : nullptr; }
  bool IsDataHandle(UHandle h) const { return data_ && h && data_->IsHandle(h); }

  ZRResFile *owner() const { return owner_; }
  ResData *data() const { return data_; }
  // Used by the owner while it holds the resource lock.
  void DestroyData() {
    delete data_;
    data_ = nullptr;
  }
  void ForgetData() {
    if (data_) data_->Forget();
    delete data_;
    data_ = nullptr;
  }
  void Disown() { owner_ = nullptr; }

 private:
  ZRResFile *owner_;
  ResData *data_;
};

// A counted handle on one resource. Without a DataHolder the resource is
// not loaded. Counts change atomically; the last Drop destroys the holder
// and its DataHolder.
class ResHolder {
 public:
  [[nodiscard]] static ResHolder *New(DataHolder *data);  // count 1; NULL without memory
  void Retain() { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Drop();
  DataHolder *data() const { return data_; }

 private:
  explicit ResHolder(DataHolder *data) : refs_(1), data_(data) {}
  ~ResHolder() { delete data_; }
  std::atomic<int32> refs_;
  DataHolder *data_;
};

// A counted reference to a ResHolder; empty stands for the empty holder.
class ResHolderRef {
 public:
  ResHolderRef() = default;
  ResHolderRef(const ResHolderRef &other) : p_(other.p_) {
    if (p_) p_->Retain();
  }
  ResHolderRef &operator=(const ResHolderRef &other) {
    if (other.p_) other.p_->Retain();
    Reset();
    p_ = other.p_;
    return *this;
  }
  ~ResHolderRef() { Reset(); }
  // Takes a new reference to h.
  void Set(ResHolder *h) {
    if (h) h->Retain();
    Reset();
    p_ = h;
  }
  void Reset() {
    if (p_) p_->Drop();
    p_ = nullptr;
  }
  ResHolder *get() const { return p_; }
  DataHolder *data() const { return p_ ? p_->data() : nullptr; }

 private:
  ResHolder *p_ = nullptr;
};

// Access to the bytes of a resource file: an open OS file, or a read-only
// in-memory copy of one, or an image held in a zone handle.
// The in-memory copy of a file opened read-only from offset from to its
// end, shared by every open of the same file contents from there: length
// set, null when that part cannot be read whole (the file is then read as
// it is needed). With fileKept, the caller offers its file, opened under
// the path openedAs, to a new shared copy, which then keeps both while it
// is held and closes the file with its last release (*fileKept true: the
// caller must not close it itself). Each copy acquired is released once;
// the last release frees it, and gives the error of closing the file it
// kept.
const uInt8 *ResAcquireSharedCopy(File file, uInt32 from, int32 *length, Path openedAs, bool *fileKept);
// Whether a copy keeps a file opened under the path.
bool ResKeepsFileOpenedAs(Path path);
// A copy that keeps its file, of a file whose stamp (taken by its name) is
// stamp: the file and the copy's start and length set, to be released as
// ResAcquireSharedCopy's; null when no copy has that stamp.
const uInt8 *ResAcquireSharedOpen(const platform::FileStamp &stamp, File *file, uInt32 *from, int32 *length);
[[nodiscard]] MgErr ResReleaseSharedCopy(const uInt8 *data);
// Copies held at present.
int32 ResSharedCopyCount();

class ResFileIO {
 public:
  // A file opened by path here offers itself, and the path, to the
  // shared copy it is mapped to (see ResAcquireSharedCopy).
  static ResFileIO *ForFile(File file, int32 mode, bool createdHere, Path openedAs = nullptr);
  static ResFileIO *ForImage(UHandle h, int32 zoneKind);
  // A read-only open of the path that takes the shared copy (and the file
  // it keeps) of another open of the same path and file contents, already
  // mapped; null when no copy matches what the path's file shows now, or
  // when there is no memory.
  static ResFileIO *ForSharedOpen(Path path);
  ~ResFileIO();
  ResFileIO(const ResFileIO &) = delete;
  ResFileIO &operator=(const ResFileIO &) = delete;

  [[nodiscard]] MgErr Seek(int32 offset, int32 mode);
  [[nodiscard]] MgErr Read(int32 count, int32 *actual, void *buffer);
  [[nodiscard]] MgErr Write(int32 count, const void *buffer);
  [[nodiscard]] MgErr SetEOF(int32 size);
  [[nodiscard]] MgErr Flush();
  [[nodiscard]] MgErr ModDate(uInt32 *seconds, int32 *readOnly);
  // Copies the file from offset from (where its resource image starts) to
  // its end into memory when the file is open read-only and the
  // configuration allows it; reads below from then fail as past the end.
  [[nodiscard]] MgErr Map(uInt32 from);
  [[nodiscard]] MgErr Close();
  // Total bytes behind the object (the file's size, or the data length).
  [[nodiscard]] MgErr Length(int32 *length);
  // Seek to offset from the start, then read count bytes: 13 when fewer
  // are there.
  [[nodiscard]] MgErr ReadAt(uInt32 offset, int32 count, void *buffer);
  [[nodiscard]] MgErr WriteAt(uInt32 offset, int32 count, const void *buffer);

  int32 mode() const { return mode_; }
  File file() const { return file_; }
  bool IsImage() const { return !file_; }
  // Whether the bytes are in memory (a copy or an image).
  bool InMemory() const { return data_ != nullptr; }
  // Where the copy of a file starts (the start of its resource image).
  uInt32 CopyStart() const { return dataStart_; }
  // The bytes in memory from the file offset, which the caller has read
  // through ReadAt.
  const uInt8 *BytesAt(uInt32 offset) const { return data_ + (offset - dataStart_); }
  // Once the object belongs to an open resource file it closes the OS
  // file or disposes the image when it goes.
  void Adopt() { owned_ = true; }

 private:
  // A file opened here is fresh: its position is at the start.
  ResFileIO(File file, int32 mode, bool owned)
      : file_(file), filePosition_(owned ? 0 : kPositionUnknown), mode_(mode), owned_(owned), openedHere_(owned) {}
  // Reads count bytes of the OS file from offset: 13 when fewer are there.
  [[nodiscard]] MgErr ReadFileAt(uInt32 offset, int32 count, void *buffer);
  static constexpr int64_t kPositionUnknown = -1;
  File file_;
  // Where this object left the OS file's position, in a file it opened
  // itself (nothing else moves that position); kPositionUnknown for a
  // file of a caller's and after a write, a size change or an error.
  int64_t filePosition_;
  const uInt8 *view_ = nullptr;  // shared in-memory copy of a read-only file
  bool fileKept_ = false;        // file_ belongs to the shared copy, which closes it
  Path openedAs_ = nullptr;      // the caller's path of a file opened here, while Map may offer it
  UHandle image_ = nullptr;
  int32 imageKind_ = 0;
  const uInt8 *data_ = nullptr;
  uInt32 dataStart_ = 0;  // the file offset of data_[0]
  int32 dataLength_ = 0;
  int32 position_ = 0;
  int32 mode_;
  bool owned_;
  const bool openedHere_;
};

// What every searchable source offers (files, chains, the null file).
// The handle lookups give the resource's data handle, made (for bytes read
// from a view or image) and, when remembered, put in the handle cache
// under the same hold of the resource lock that finds the resource.
class ResLookup {
 public:
  virtual ~ResLookup() = default;
  [[nodiscard]] virtual MgErr Close() = 0;
  [[nodiscard]] virtual MgErr Get(uInt32 type, int32 id, ResHolderRef *out) = 0;
  [[nodiscard]] virtual MgErr GetHandle(uInt32 type, int32 id, bool remember, UHandle *out) = 0;
  [[nodiscard]] virtual MgErr Exists(uInt32 type, int32 id, int32 *flag) = 0;
  // By name ignoring case; the handle is remembered.
  [[nodiscard]] virtual MgErr GetNamedHandle(uInt32 type, ConstPStr name, UHandle *out) = 0;
  [[nodiscard]] virtual MgErr GetListItem(const uInt8 **out, int32 id, int32 index, uInt32 type) = 0;
  [[nodiscard]] virtual MgErr FindByHandle(UHandle h, ResHolderRef *out) = 0;
};

// The full interface of a resource file.
class ResFile : public ResLookup {
 public:
  [[nodiscard]] virtual MgErr Update() = 0;
  [[nodiscard]] virtual MgErr AddBytes(const void *bytes, int32 length, uInt32 type, int32 id, ConstPStr name) = 0;
  [[nodiscard]] virtual MgErr AddHandle(UHandle h, uInt32 type, int32 id, ConstPStr name) = 0;
  [[nodiscard]] virtual MgErr AddZoneHandle(UHandle h, int32 zoneKind, uInt32 type, int32 id, ConstPStr name) = 0;
  [[nodiscard]] virtual MgErr ReplaceBytes(const void *bytes, int32 length, uInt32 type, int32 id) = 0;
  [[nodiscard]] virtual MgErr ReplaceHandle(UHandle h, uInt32 type, int32 id) = 0;
  [[nodiscard]] virtual MgErr Remove(ResHolderRef *holder) = 0;
  [[nodiscard]] virtual MgErr CountOfType(uInt32 type, int32 *count) = 0;
  [[nodiscard]] virtual MgErr CountTypes(int32 *count) = 0;
  // By position (from 1) in the type's list; the handle is remembered.
  [[nodiscard]] virtual MgErr GetHandleByIndex(uInt32 type, int32 index, UHandle *out) = 0;
  [[nodiscard]] virtual MgErr TypeAtIndex(uInt32 *type, int32 index) = 0;
  virtual int32 UniqueID(uInt32 type) = 0;
  [[nodiscard]] virtual MgErr GetModDate(Path path, uInt32 *seconds, int32 *readOnly) = 0;
  [[nodiscard]] virtual MgErr GetFileAttrs(int32 *attributes) = 0;
  [[nodiscard]] virtual MgErr SetFileAttrs(int32 attributes) = 0;
  [[nodiscard]] virtual MgErr PreAlloc(int32 count) { (void)count; return kErrDenied; }
  [[nodiscard]] virtual MgErr WriteImage(UHandle *image) { if (image) *image = nullptr; return kErrDenied; }
};

// Where the reference entry of each (type, id) of an open file's map is:
// a hash table with open addressing and linear probing, kept at most half
// full. It holds map offsets, so every change that moves reference entries
// in the map moves them here too. An index that could not get memory drops
// its table and is no longer usable; until it is built again lookups
// search the map.
class RsrcIndex {
 public:
  RsrcIndex() = default;
  ~RsrcIndex() { delete[] slots_; }
  RsrcIndex(const RsrcIndex &) = delete;
  RsrcIndex &operator=(const RsrcIndex &) = delete;

  // Empty, with room for count keys; false without memory.
  [[nodiscard]] bool Build(int32 count);
  void Drop();
  bool Usable() const { return slots_ != nullptr; }
  // The offset of the key's reference entry, or -1 (a usable index only).
  int32 Find(uInt32 type, int32 id) const;
  // Adds a key that is not there (the table grows as needed). The changes
  // do nothing to an index that is not usable.
  void Insert(uInt32 type, int32 id, int32 entry);
  void Erase(uInt32 type, int32 id);
  void Clear();
  // The reference entries at offset from and after it moved by `by` bytes.
  void Moved(int32 from, int32 by);

 private:
  struct Slot {
    uInt32 type;
    int32 id;
    int32 entry;  // 0: free (no reference entry lies at offset 0)
  };
  uInt32 Home(uInt32 type, int32 id) const;
  [[nodiscard]] bool Allocate(uInt32 capacity);
  void Place(const Slot &slot);

  Slot *slots_ = nullptr;
  uInt32 mask_ = 0;  // capacity - 1; the capacity is a power of two
  int32 count_ = 0;
};

// The resource file.
class ZRResFile final : public ResFile {
 public:
  ZRResFile() = default;
  ~ZRResFile() override;
  ZRResFile(const ZRResFile &) = delete;
  ZRResFile &operator=(const ZRResFile &) = delete;

  // Reads the header and the map through io and opens the file over it.
  // On failure the object stays closed and io remains the caller's.
  [[nodiscard]] MgErr Open(ResFileIO *io);

  [[nodiscard]] MgErr Close() override;
  [[nodiscard]] MgErr Get(uInt32 type, int32 id, ResHolderRef *out) override;
  [[nodiscard]] MgErr GetHandle(uInt32 type, int32 id, bool remember, UHandle *out) override;
  [[nodiscard]] MgErr Exists(uInt32 type, int32 id, int32 *flag) override;
  [[nodiscard]] MgErr GetNamedHandle(uInt32 type, ConstPStr name, UHandle *out) override;
  [[nodiscard]] MgErr GetListItem(const uInt8 **out, int32 id, int32 index, uInt32 type) override;
  [[nodiscard]] MgErr FindByHandle(UHandle h, ResHolderRef *out) override;
  [[nodiscard]] MgErr Update() override;
  [[nodiscard]] MgErr AddBytes(const void *bytes, int32 length, uInt32 type, int32 id, ConstPStr name) override;
  [[nodiscard]] MgErr AddHandle(UHandle h, uInt32 type, int32 id, ConstPStr name) override;
  [[nodiscard]] MgErr AddZoneHandle(UHandle h, int32 zoneKind, uInt32 type, int32 id, ConstPStr name) override;
  [[nodiscard]] MgErr ReplaceBytes(const void *bytes, int32 length, uInt32 type, int32 id) override;
  [[nodiscard]] MgErr ReplaceHandle(UHandle h, uInt32 type, int32 id) override;
  [[nodiscard]] MgErr Remove(ResHolderRef *holder) override;
  [[nodiscard]] MgErr CountOfType(uInt32 type, int32 *count) override;
  [[nodiscard]] MgErr CountTypes(int32 *count) override;
  [[nodiscard]] MgErr GetHandleByIndex(uInt32 type, int32 index, UHandle *out) override;
  [[nodiscard]] MgErr TypeAtIndex(uInt32 *type, int32 index) override;
  int32 UniqueID(uInt32 type) override;
  [[nodiscard]] MgErr GetModDate(Path path, uInt32 *seconds, int32 *readOnly) override;
  [[nodiscard]] MgErr GetFileAttrs(int32 *attributes) override;
  [[nodiscard]] MgErr SetFileAttrs(int32 attributes) override;
  [[nodiscard]] MgErr PreAlloc(int32 count) override;
  [[nodiscard]] MgErr WriteImage(UHandle *image) override;

  bool IsOpen() const { return open_; }
  uInt32 FileType() const;
  uInt32 Creator() const;

  // Per-resource operations of DataHolder (each takes the resource lock).
  MgErr HolderRelease(DataHolder *d);
  [[nodiscard]] MgErr HolderMarkChanged(DataHolder *d);
  [[nodiscard]] MgErr HolderDetach(DataHolder *d);
  [[nodiscard]] MgErr HolderSetAttrs(DataHolder *d, int32 attributes);
  int32 HolderEntrySize(DataHolder *d);
  [[nodiscard]] MgErr HolderInfo(DataHolder *d, int32 *id, uInt32 *type, PStr name);
  [[nodiscard]] MgErr HolderAttrs(DataHolder *d, int32 *attributes);
  // Drops the resource's data and forgets the cached lookup (RRemove).
  void HolderDropData(DataHolder *d);

 private:
  struct Cache {
    DataHolder *key = nullptr;  // NULL: nothing cached
    uInt32 type = 0;
    int32 entry = 0;  // offset of the reference entry in the map
  };

  uInt8 *MapBytes() const { return *map_; }
  int32 MapLength() const;
  bool HasResources() const;
  int32 TypeCount() const;
  int32 TypeListOffset() const;
  // Offset of the type's entry in the map, or -1.
  int32 FindType(uInt32 type) const;
  // Offset of the reference entry of (type, id), or -1: through the index,
  // or by searching the map when it has none.
  int32 FindEntry(uInt32 type, int32 id) const;
  // Builds the index of the map. A map whose type list names a type twice,
  // or whose ids are not ascending within a type, is left to the map
  // search, which finds there what it always found.
  void IndexMap();
  // Offset of the id's reference entry, or -1; *insertAt receives the
  // offset where an entry with that id belongs.
  int32 FindRef(int32 typeEntry, int32 id, int32 *insertAt) const;
  int32 RefListStart(int32 typeEntry) const;
  int32 TypeEntryCount(int32 typeEntry) const;
  ResHolder *HolderAt(int32 entry) const;
  void SetHolderAt(int32 entry, ResHolder *h);
  ConstPStr NameAt(int32 entry) const;
  int32 FileAttrs() const;
  void SetFileAttrWord(int32 attributes);
  // Loads an entry's data when it is not loaded.
  [[nodiscard]] MgErr LoadEntry(int32 entry);
  // The entry whose holder's DataHolder is key (through the cache first).
  [[nodiscard]] MgErr FindRL(DataHolder *key, uInt32 *type, int32 *entry);
  [[nodiscard]] MgErr FindRLByHandle(UHandle h, uInt32 *type, int32 *entry);
  // The entry's holder, loaded first when it is not, remembered as the
  // entry last used.
  [[nodiscard]] MgErr LoadedHolder(uInt32 type, int32 entry, ResHolder **out);
  // The data handle of the entry (loaded first), remembered in the handle
  // cache when asked.
  [[nodiscard]] MgErr HandOutEntry(uInt32 type, int32 entry, bool remember, UHandle *out);
  void ResetCache() { cache_ = Cache(); }
  [[nodiscard]] MgErr AddData(ResData *data, uInt32 type, int32 id, ConstPStr name);
  [[nodiscard]] MgErr Replace(const void *bytes, int32 length, uInt32 type, int32 id);
  // Entries of the map in type-list and reference order.
  template <typename Visit>
  void ForEachEntry(Visit visit) const;
  void DropAllHolders();
  friend class RsrcUpdater;

  ResFileIO *io_ = nullptr;
  UHandle map_ = nullptr;
  RsrcIndex index_;
  Cache cache_;
  bool open_ = false;
};

// The resource lock, the memory-mapping setting and the unique-id counter
// (made and read when the resource manager starts).
ThMutex *ResLock();
bool ResMemMapping();
int32 *ResUniqueCounter();
void ResFactoryStart();
void ResFactoryStop();

// Opening files (the factory). Out pointers are cleared first; mode is 0
// (read and write) or 1 (read-only).
namespace ResFileFactory {
[[nodiscard]] MgErr OpenPath(Path path, int32 mode, ZRResFile **out, uInt32 *type, uInt32 *creator);
[[nodiscard]] MgErr ROpenAppResFile(Path path, int32 mode, ZRResFile **out);
[[nodiscard]] MgErr OpenOverFile(File file, int32 mode, ZRResFile **out, uInt32 *type, uInt32 *creator);
[[nodiscard]] MgErr OpenOverImage(UHandle h, int32 zoneKind, ZRResFile **out, uInt32 *type, uInt32 *creator);
[[nodiscard]] MgErr RCreateFile(Path path, Bool32 replace, uInt32 creator, uInt32 type, int32 permissions);
[[nodiscard]] MgErr HeaderQuery(Path path, uInt32 *type, uInt32 *creator);
[[nodiscard]] MgErr RGetModDate(Path path, uInt32 *seconds, int32 *readOnly);
}  // namespace ResFileFactory

// Reads the header of the image in io (or of an image appended to a file
// opened read-only): the 32 bytes in machine order with the image's offset
// added to the map and data offsets.
[[nodiscard]] MgErr ReadRsrcHeader(ResFileIO *io, uInt8 *header, uInt32 *imageOffset);
// Reads the map the header describes into a new AZ handle in machine order.
[[nodiscard]] MgErr ReadRsrcMap(ResFileIO *io, const uInt8 *header, uInt32 imageOffset, UHandle *map);

// Visits the offset of every reference entry of the map, in type-list and
// reference order, with the type entry it belongs to.
template <typename Visit>
void ZRResFile::ForEachEntry(Visit visit) const {
  if (!HasResources()) return;
  const int32 types = TypeCount();
  const int32 typeList = TypeListOffset();
  for (int32 k = 0; k < types; ++k) {
    const int32 typeEntry = typeList + 4 + k * 12;
    const int32 start = RefListStart(typeEntry);
    const int32 count = TypeEntryCount(typeEntry);
    for (int32 i = 0; i < count; ++i) visit(typeEntry, start + i * 20);
  }
}

// The table of open resource refnums.

[[nodiscard]] MgErr ResMapStart();
void ResMapStop();
// Registers an object: kind 1 a resource file, 0 any other source. The
// refnum, or 0 when no cookie can be issued.
ResRefnum ResRegister(ResLookup *object, int32 kind);
// Takes the object of a refnum out of the table (NULL for an unknown one).
ResLookup *ResUnregister(ResRefnum refnum, int32 *kind);
// The resource file of a refnum, or the null file (every answer 13).
ResFile *ResGetFile(ResRefnum refnum);
// The source (file or chain) of a refnum, or the null file.
ResLookup *ResGetSource(ResRefnum refnum);
bool ResIsNullSource(const ResLookup *source);
// The holder of the resource whose data handle h is, from the handle cache
// or by asking every open object; empty when h is no resource.
ResHolderRef ResFindHandle(UHandle h);

// The handle cache: the last two handles handed out with their holders.
// It is guarded by the resource lock, and it holds no references: a file
// forgets a holder here when its map lets the holder go, so every holder
// in the cache is alive. The first three are called with the lock held.
void ResRememberHandle(UHandle h, ResHolder *holder);
void ResForgetHolder(ResHolder *holder);
// The holder remembered with h, or NULL.
ResHolder *ResRememberedHolder(UHandle h);
void ResClearHandleCache();

// A source that asks its members in order and answers with the first
// result other than "no such resource" (15 when none has it). When it owns
// its members, closing it closes and destroys them. NULL without memory.
[[nodiscard]] ResLookup *NewResFileChain(ResLookup *const *members, int32 count, bool owns);

// RFReadWrite: typed reading and writing of resources through one bound
// source, either the object of an open refnum (not owned) or a resource
// file it opened itself (owned, closed with it). Callers that need a
// refnum for the bound file get one registered on first request.

class RFReadWrite {
 public:
  RFReadWrite() = default;
  // Over the refnum's object; an unknown refnum gives a reader without a
  // source.
  explicit RFReadWrite(ResRefnum refnum);
  ~RFReadWrite();
  RFReadWrite(const RFReadWrite &) = delete;
  RFReadWrite &operator=(const RFReadWrite &) = delete;

  // Binds to the resource file at path, opened in mode (1 read-only, else
  // read-write) and owned from then on. A bound reader refuses with 1.
  [[nodiscard]] MgErr Open(Path path, int32 mode);
  // Creates a new, empty resource file at path.
  [[nodiscard]] static MgErr CreateFile(Path path, Bool32 replace, uInt32 creator, uInt32 type, int32 permissions);

  bool IsBound() const { return source_ != nullptr; }
  // The bound resource file. Asking an unbound reader, or one bound to a
  // chain, is a programming error that ends the process.
  ResFile *File();
  // A refnum naming the bound source, registered once; 0 when unbound or
  // when no refnum can be issued.
  ResRefnum Refnum();

  // The bytes of (type, id), valid while the resource stays loaded in its
  // file: 15 when unbound or missing.
  [[nodiscard]] MgErr Bytes(uInt32 type, int32 id, const uInt8 **bytes, int32 *size);
  // Path index (from 1) of the 'PTH#' resource id.
  [[nodiscard]] MgErr GetIndPath(Path *path, int32 id, int32 index);
  // Adds a resource holding a copy of length bytes through the bound file.
  [[nodiscard]] MgErr AddResource(const void *bytes, int32 length, uInt32 type, int32 id, ConstPStr name);

 private:
  ResLookup *source_ = nullptr;
  ResFile *file_ = nullptr;  // the source when it is a resource file
  bool owned_ = false;
  ResRefnum temporary_ = 0;
};
