// Adding, replacing and removing library entries. An entry is a directory
// record, a data resource ('CPRF' compressed or 'UCRF' unchanged) of the
// entry's id and name, and for VIs and controls a 'STR#' with the name,
// copies of the file's id-0 icon, help and title resources and a palette
// item. A replaced entry keeps its id and creation date.
#include <cstring>

#include "files/vi_library/vi_library_cache_internal.h"
#include "zr/memory.h"
#include "zr/vi_library_cache.h"

namespace {

constexpr uInt32 kTopLevelFlag = 0x10;
constexpr uInt32 kCopiedIconType = FourCharTag("CPTM");  // must be present in a VI or control
constexpr int32 kPreAllocSlack = 10240;

// Every resource of an entry's id, in the order they are removed.
constexpr uInt32 kEntryResourceTypes[] = {
    FourCharTag("STR#"), FourCharTag("ICON"), FourCharTag("icl8"), FourCharTag("CPTM"),
    FourCharTag("CPCT"), FourCharTag("CPDI"), FourCharTag("HLPP"), FourCharTag("HLPT"),
    FourCharTag("TITL"), FourCharTag("CPRF"), FourCharTag("UCRF"), FourCharTag("STRG"),
};

bool HasMetadata(uInt32 fileType) { return fileType == kLibFileVI || fileType == kLibFileControl; }

// The id-0 resources of a VI or control copied into the library, one
// handle per type of kLibMetaTypes (NULL when absent). Handles not handed
// to the library are disposed with the record.
struct EntryMetadata {
  UHandle handles[kLibMetaTypeCount] = {};
  EntryMetadata() = default;
  EntryMetadata(const EntryMetadata &) = delete;
  EntryMetadata &operator=(const EntryMetadata &) = delete;
  ~EntryMetadata() {
    for (UHandle h : handles)
      if (h) AZDisposeHandle(h);
  }

  // Detaches the resources from the open file.
  MgErr TakeFrom(ResRefnum file) {
    for (int32 i = 0; i < kLibMetaTypeCount; ++i) {
      UHandle h = nullptr;
      const MgErr err = RGet(file, kLibMetaTypes[i], 0, &h);
      if (err != kErrNone) {
        if (kLibMetaTypes[i] == kCopiedIconType) return err;
        continue;
      }
      if (const MgErr detached = RDetach(h)) return detached;
      handles[i] = h;
    }
    return kErrNone;
  }

  // Adds them under the entry's id and name; the library owns each handle
  // from its add on, whatever the result.
  MgErr AddTo(ResRefnum library, int32 id, ConstPStr name) {
    for (int32 i = 0; i < kLibMetaTypeCount; ++i) {
      if (!handles[i]) continue;
      UHandle h = handles[i];
      handles[i] = nullptr;
      if (const MgErr err = RAdd(h, library, kLibMetaTypes[i], id, name)) return err;
    }
    return kErrNone;
  }
};

// What an addition stores: the data resource, ready to be added, and the
// file's dates and metadata.
struct EntrySource {
  UHandle data = nullptr;  // owned until added
  bool stored = false;     // 'UCRF'
  int32 expandedSize = 0;
  uInt32 created = 0;
  uInt32 modified = 0;
  EntryMetadata metadata;
  EntrySource() = default;
  EntrySource(const EntrySource &) = delete;
  EntrySource &operator=(const EntrySource &) = delete;
  ~EntrySource() {
    if (data) AZDisposeHandle(data);
  }
};

MgErr RemoveResource(ResRefnum library, uInt32 type, int32 id) {
  UHandle h = nullptr;
  const MgErr got = RGet(library, type, id, &h);
  if (got == kErrNoSuchRes) return kErrNone;
  if (got != kErrNone) return got;
  if (const MgErr err = RRemove(h, library)) return err;
  AZDisposeHandle(h);
  return kErrNone;
}

MgErr AddNameList(ResRefnum library, int32 id, ConstPStr name) {
  UHandle list = AZNewHandle(size_t(3 + name[0]));
  if (!list) return kErrMemFull;
  (*list)[0] = 0;
  (*list)[1] = 1;
  std::memcpy(*list + 2, name, size_t(1 + name[0]));
  return RAdd(list, library, kLibNameListType, id, name);
}

// The shared second half of both additions.
MgErr AddEntry(ResRefnum library, EntrySource &source, ConstPStr name, uInt32 fileType, uInt32 version,
               int32 *entryId, bool skipPalette, uInt32 flags) {
  if (entryId) *entryId = 0;
  const int32 size = AZGetHandleSize(source.data);
  if (const MgErr err = RPreAllocFile(library, size / 8 + size + kPreAllocSlack)) return err;
  UHandle dir = nullptr;
  int32 count = 0;
  if (const MgErr err = ADirGet(library, &dir, &count)) return err;
  const int32 found = ADirFindName(*dir, AZGetHandleSize(dir), name);
  const bool topLevel = (flags & kArchiveAddTopLevel) != 0;
  const bool metadata = HasMetadata(fileType);
  ADirEntry entry{};
  if (found >= 0) {
    int32 next = 0;
    if (const MgErr err = ADirEntryAt(*dir, AZGetHandleSize(dir), found, &entry, &next)) return err;
    entry.type = fileType;
    entry.version = version;
    entry.modDate = source.modified;
    if (topLevel) entry.flags |= kTopLevelFlag;
    if (const MgErr err = ADirPutFields(dir, found, entry)) return err;
    for (uInt32 type : kEntryResourceTypes) {
      if (type == kLibNameListType) continue;
      if (const MgErr err = RemoveResource(library, type, entry.id)) return err;
    }
    if (metadata) {
      uInt8 oldFlags = 0;
      (void)ArchiveSetEntryPalmFlags(library, fileType, name, 0, 0, &oldFlags);
      if (const MgErr err = source.metadata.AddTo(library, entry.id, name)) return err;
    } else if (const MgErr err = RmvPALMEntry(library, name)) {
      return err;
    }
  } else {
    entry.id = ADirLargestId(*dir, AZGetHandleSize(dir)) + 1;
    entry.type = fileType;
    entry.version = version;
    entry.flags = topLevel ? kTopLevelFlag : 0;
    entry.modDate = source.modified;
    entry.createDate = source.created;
    std::memcpy(entry.name, name, size_t(1 + name[0]));
    if (const MgErr err = ADirAppend(dir, entry)) return err;
    if (metadata) {
      if (const MgErr err = AddNameList(library, entry.id, name)) return err;
      if (!skipPalette) {
        if (const MgErr err = AddPALMEntry(library, entry.id, fileType, name)) return err;
      }
      if (const MgErr err = source.metadata.AddTo(library, entry.id, name)) return err;
    }
  }
  UHandle data = source.data;
  source.data = nullptr;
  if (const MgErr err = RAdd(data, library, source.stored ? kLibStoredType : kLibCompressedType, entry.id, name))
    return err;
  if (entryId) *entryId = entry.id;
  return RChanged(dir);
}

// Reads the metadata of a VI or control held in memory (from a copy, so
// the caller's handle stays out of the temporary resource file).
MgErr MetadataFromMemory(UHandle data, EntryMetadata *metadata) {
  UHandle image = data;
  if (const MgErr err = AZHandToHand(&image)) return err;
  ResRefnum file = 0;
  const MgErr opened = ROpenImageOrFile(nullptr, kArchiveReadOnly, &file, nullptr, nullptr, image, ZoneHandle::kAZ);
  if (opened != kErrNone) {
    AZDisposeHandle(image);
    return opened;
  }
  const MgErr err = metadata->TakeFrom(file);
  const MgErr closed = RCloseFile(file);
  return err != kErrNone ? err : closed;
}

MgErr MetadataFromFile(Path path, EntryMetadata *metadata) {
  ResRefnum file = 0;
  if (const MgErr err = ROpenFile(path, kArchiveReadOnly, &file, nullptr, nullptr)) return err;
  const MgErr err = metadata->TakeFrom(file);
  const MgErr closed = RCloseFile(file);
  return err != kErrNone ? err : closed;
}

MgErr ReadFromFile(void *context, uInt8 *buffer, int32 count) {
  int32 actual = 0;
  const MgErr err = FMRead(static_cast<File>(context), count, &actual, buffer);
  return err == kErrNone && actual != count ? kErrEOF : err;
}

// The file's data: whole for storing unchanged, else compressed as it is
// read.
MgErr DataFromFile(Path path, bool stored, UHandle *out) {
  *out = nullptr;
  File file = nullptr;
  if (const MgErr err = FMOpenRegular(&file, path, kAccessRead, kDenyWrite)) return err;
  int32 size = 0;
  MgErr err = FGetEOF(file, &size);
  if (err == kErrNone && stored) {
    UHandle h = AZNewHandle(size_t(size));
    err = h ? ReadFromFile(file, *h, size) : kErrMemFull;
    if (err == kErrNone) *out = h;
    else if (h) AZDisposeHandle(h);
  } else if (err == kErrNone) {
    err = CompressStream(size, ReadFromFile, file, out);
  }
  (void)FMClose(file);  // opened for reading
  return err;
}

}  // namespace

MgErr ArchiveAddMemoryFile(ResRefnum library, UHandle data, uInt32 modified, uInt32 created, ConstPStr name,
                           uInt32 fileType, uInt32 version, int32 *entryId, uInt8 skipPalette, uInt32 flags) {
  if (entryId) *entryId = 0;
  if (!data || !name || name[0] == 0) return kErrArg;
  EntrySource source;
  source.stored = (flags & kArchiveAddStored) != 0;
  source.created = created;
  source.modified = modified;
  if (HasMetadata(fileType)) {
    if (const MgErr err = MetadataFromMemory(data, &source.metadata)) {
      if (source.stored) AZDisposeHandle(data);
      return err;
    }
  }
  if (source.stored) {
    source.data = data;
  } else if (const MgErr err = CompressMem(data, &source.data)) {
    return err;
  }
  return AddEntry(library, source, name, fileType, version, entryId, skipPalette != 0, flags);
}

MgErr ArchiveAddFile(ResRefnum library, Path path, ConstPStr name, uInt32 fileType, uInt32 version, int32 *entryId,
                     uInt8 skipPalette, uInt32 flags) {
  if (entryId) *entryId = 0;
  if (!name || name[0] == 0 || !FIsAbsPath(path)) return kErrArg;
  EntrySource source;
  source.stored = (flags & kArchiveAddStored) != 0;
  FileInfo info{};
  if (const MgErr err = FGetInfo(path, &info)) return err;
  source.created = info.created;
  source.modified = info.modified;
  if (HasMetadata(fileType)) {
    if (const MgErr err = MetadataFromFile(path, &source.metadata)) return err;
  }
  if (const MgErr err = DataFromFile(path, source.stored, &source.data)) return err;
  return AddEntry(library, source, name, fileType, version, entryId, skipPalette != 0, flags);
}

// The palette goes first: a library whose palette lists cannot be changed
// keeps the entry whole, in its directory too.
MgErr ArchiveRemoveFile(ResRefnum library, ConstPStr name) {
  if (!name) return kErrArg;
  UHandle dir = nullptr;
  int32 count = 0;
  if (const MgErr err = ADirGet(library, &dir, &count)) return err;
  const int32 found = ADirFindName(*dir, AZGetHandleSize(dir), name);
  if (found < 0) return kErrNoSuchRes;
  ADirEntry entry{};
  int32 next = 0;
  if (const MgErr err = ADirEntryAt(*dir, AZGetHandleSize(dir), found, &entry, &next)) return err;
  if (const MgErr err = RmvPALMEntry(library, name)) return err;
  if (const MgErr err = ADirRemove(dir, found)) return err;
  for (uInt32 type : kEntryResourceTypes)
    if (const MgErr err = RemoveResource(library, type, entry.id)) return err;
  return RChanged(dir);
}
