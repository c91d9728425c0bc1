// Opening a resource file: the header (at the start of the file, or of an
// image appended to a file opened read-only and found through the file's
// last four bytes), the map converted to machine order and checked, and
// loading one resource's data; closing it again.
#include <cstring>

#include "files/resources/rsrc_internal.h"
#include "platform/big_endian.h"
#include "zr/debug.h"
#include "zr/memory.h"

using namespace rsrc;
using platform::LoadBig32;

namespace {

// Reads 32 bytes at offset and tests them as a header: a short read is 4.
MgErr ReadHeaderAt(ResFileIO *io, uInt32 offset, uInt8 *header, bool *valid) {
  const MgErr err = io->ReadAt(offset, kHeaderSize, header);
  if (err != kErrNone) return err == kErrNotResFile ? kErrEOF : err;
  SwapHeader(header);
  *valid = IsValidHeader(header);
  return kErrNone;
}

bool AddOffset(uInt8 *header, int32 field, uInt32 add) {
  const uInt32 value = Load32(header + field);
  if (value > UINT32_MAX - add) return false;
  Store32(header + field, value + add);
  return true;
}

// The header's map and data offsets count from the image's start; the
// file's offsets from the file's.
MgErr AddImageOffset(uInt8 *header, uInt32 imageOffset) {
  if (!AddOffset(header, kHdrMapOffset, imageOffset) || !AddOffset(header, kHdrDataOffset, imageOffset))
    return kErrNotResFile;
  return kErrNone;
}

// The header of the image at offset, as ReadRsrcHeader gives it.
MgErr ReadImageHeader(ResFileIO *io, uInt32 offset, uInt8 *header) {
  bool valid = false;
  const MgErr err = ReadHeaderAt(io, offset, header, &valid);
  if (err != kErrNone) return err;
  return valid ? AddImageOffset(header, offset) : kErrNotResFile;
}

}  // namespace

MgErr ReadRsrcHeader(ResFileIO *io, uInt8 *header, uInt32 *imageOffset) {
  *imageOffset = 0;
  bool valid = false;
  MgErr err = ReadHeaderAt(io, 0, header, &valid);
  if (err != kErrNone) return err;
  if (!valid) {
    if (io->mode() != 1) return kErrNotResFile;
    int32 length = 0;
    if ((err = io->Length(&length)) != kErrNone) return err;
    uInt8 locator[4];
    if (length < 4 || io->ReadAt(uInt32(length - 4), 4, locator) != kErrNone) return kErrNotResFile;
    const uInt32 offset = LoadBig32(locator);
    if (offset >= uInt32(length)) return kErrNotResFile;
    if ((err = ReadHeaderAt(io, offset, header, &valid)) != kErrNone) return err;
    if (!valid) return kErrNotResFile;
    *imageOffset = offset;
  }
  return AddImageOffset(header, *imageOffset);
}

MgErr ReadRsrcMap(ResFileIO *io, const uInt8 *header, uInt32 imageOffset, UHandle *out) {
  *out = nullptr;
  const uInt32 mapSize = Load32(header + kHdrMapSize);
  if (mapSize == 0) {
    UHandle map = AZNewHClr(kMapFixedSize);
    if (!map) return kErrMemFull;
    std::memcpy(*map, header, kHeaderSize);
    Store32(*map + kMapTypeListOffset, kMapFixedSize);
    *out = map;
    return kErrNone;
  }
  // The map must be there before room is made for it.
  const uInt32 mapOffset = Load32(header + kHdrMapOffset);
  int32 length = 0;
  MgErr err = io->Length(&length);
  if (err != kErrNone) return err;
  if (mapOffset > uInt32(length) || mapSize > uInt32(length) - mapOffset) return kErrNotResFile;
  UHandle map = AZNewHandle(mapSize);
  if (!map) return kErrMemFull;
  err = io->ReadAt(mapOffset, int32(mapSize), *map);
  if (err == kErrNone) err = MapToMachine(*map, int32(mapSize));
  // Magic, CR LF, version, file type and creator of the copy must match.
  if (err == kErrNone && std::memcmp(*map, header, kHdrMapOffset) != 0) err = kErrIO;
  if (err == kErrNone && (!AddOffset(*map, kHdrMapOffset, imageOffset) || !AddOffset(*map, kHdrDataOffset, imageOffset)))
    err = kErrIO;
  if (err != kErrNone) {
    AZDisposeHandle(map);
    return err;
  }
  *out = map;
  return kErrNone;
}

MgErr ZRResFile::Open(ResFileIO *io) {
  if (!io) {
    DPrintf("fileIO object is NULL");
    return kErrArg;
  }
  // A file another open holds in memory comes with its copy, which starts
  // where the file's image does.
  const bool sharedCopy = !io->IsImage() && io->InMemory();
  uInt8 header[kHeaderSize];
  uInt32 imageOffset = sharedCopy ? io->CopyStart() : 0;
  MgErr err = kErrNone;
  bool headerFromCopy = sharedCopy;
  if (!sharedCopy) {
    if ((err = io->Seek(0, kSeekFromStart)) != kErrNone) {
      DPrintf("cannot seek to start of resource file");
      return err;
    }
    // The file shows where its image starts, so that only the image is
    // copied into memory; the header is then read again from the copy,
    // which is what the file holds for this open from now on.
    if ((err = ReadRsrcHeader(io, header, &imageOffset)) != kErrNone) return err;
    const bool onDisk = !io->InMemory();
    if ((err = io->Map(imageOffset)) != kErrNone) {
      DPrintf("Cannot memory map the resource file");
      return err;
    }
    headerFromCopy = onDisk && io->InMemory();
  }
  ThMutexLock lock(ResLock());
  if (headerFromCopy) err = ReadImageHeader(io, imageOffset, header);
  UHandle map = nullptr;
  if (err == kErrNone) err = ReadRsrcMap(io, header, imageOffset, &map);
  if (err != kErrNone) return err;
  map_ = map;
  if (io_ && io_ != io) delete io_;
  io_ = io;
  // The reserved word of each entry holds its holder from now on; what the
  // file had there means nothing.
  ForEachEntry([this](int32, int32 entry) { Store32(MapBytes() + entry + kRefHolder, 0); });
  IndexMap();
  SetFileAttrWord(io->mode() == 1 ? kResFileReadOnly : 0);
  if (Load16(MapBytes() + kHdrVersion) == 2) {
    Store16(MapBytes() + kHdrVersion, kVersion);
    MapBytes()[kHdrCrLf] = 0x0D;
    MapBytes()[kHdrCrLf + 1] = 0x0A;
  }
  ResetCache();
  open_ = true;
  return kErrNone;
}

MgErr ZRResFile::LoadEntry(int32 entry) {
  ResHolder *h = HolderAt(entry);
  if (h && h->data()) {
    DWarn("already have non-null dataHolder");
    return kErrNone;
  }
  const uInt64 dataStart = Load32(MapBytes() + kHdrDataOffset);
  const uInt64 dataSize = Load32(MapBytes() + kHdrDataSize);
  const uInt64 offset = Load32(MapBytes() + entry + kRefDataOffset);
  if (dataSize < offset + 4) return kErrEOF;
  uInt8 word[4];
  MgErr err = io_->ReadAt(uInt32(dataStart + offset), 4, word);
  if (err != kErrNone) return err;
  const uInt64 n = LoadBig32(word);
  if (dataSize < offset + n + 4) return kErrEOF;
  // The bytes must be there before room is made for them.
  int32 length = 0;
  if ((err = io_->Length(&length)) != kErrNone) return err;
  const uInt64 at = dataStart + offset + 4;
  if (at + n > uInt64(length)) return kErrNotResFile;
  ResData *data = nullptr;
  if (io_->InMemory()) {
    data = NewViewData(io_->BytesAt(uInt32(at)), int32(n));
  } else {
    UHandle bytes = AZNewHandle(size_t(n));
    if (!bytes) return kErrMemFull;
    if ((err = io_->ReadAt(uInt32(at), int32(n), *bytes)) != kErrNone) {
      AZDisposeHandle(bytes);
      return err;
    }
    data = NewHandleData(bytes);
    if (!data) AZDisposeHandle(bytes);
  }
  DataHolder *d = data ? new (std::nothrow) DataHolder(this, data) : nullptr;
  if (!d) {
    delete data;
    return kErrMemFull;
  }
  ResHolder *fresh = ResHolder::New(d);
  if (!fresh) {
    delete d;
    return kErrMemFull;
  }
  SetHolderAt(entry, fresh);
  return kErrNone;
}

MgErr ZRResFile::Close() {
  if (!open_) return kErrNotResFile;
  if (!map_) return kErrNone;
  MgErr err = Update();
  if (err != kErrNone) return err;
  ThMutexLock lock(ResLock());
  DropAllHolders();
  ResetCache();
  index_.Drop();
  AZDisposeHandle(map_);
  map_ = nullptr;
  err = io_->Close();
  open_ = false;
  return err;
}

ZRResFile::~ZRResFile() {
  if (open_ && Close() != kErrNone) {
    // The update failed: the changes are lost, the file is let go anyway.
    ThMutexLock lock(ResLock());
    DropAllHolders();
    AZDisposeHandle(map_);
    map_ = nullptr;
    (void)io_->Close();
    open_ = false;
  }
  delete io_;
}
