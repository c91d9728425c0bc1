// Access to the bytes of a resource file. A file opened read-only is read
// into memory when the configuration allows it ("resMemMapping"), once for
// all its opens, so that loading a resource costs no read and a file cut
// short by another process while it is open cannot fault the engine: the
// copy stays whole. The copy starts where the file's resource image does
// (an image appended to a program starts after it); offsets stay those of
// the file. A file opened by path here is kept by its copy, and later
// read-only opens of the same path take both while the path's file shows
// the same contents.
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "files/file_manager/native_name_buffer.h"
#include "files/resources/rsrc_internal.h"
#include "platform/files/file.h"
#include "zr/memory.h"

ResFileIO *ResFileIO::ForFile(File file, int32 mode, bool createdHere, Path openedAs) {
  ResFileIO *io = new (std::nothrow) ResFileIO(file, mode, createdHere);
  if (io && createdHere) io->openedAs_ = openedAs;
  return io;
}

ResFileIO *ResFileIO::ForImage(UHandle h, int32 zoneKind) {
  ResFileIO *io = new (std::nothrow) ResFileIO(nullptr, 1, false);
  if (!io) return nullptr;
  io->image_ = h;
  io->imageKind_ = zoneKind;
  io->data_ = h ? *h : nullptr;
  io->dataLength_ = ZoneHandle(h, zoneKind).Size();
  return io;
}

ResFileIO *ResFileIO::ForSharedOpen(Path path) {
  if (!ResMemMapping() || !ResKeepsFileOpenedAs(path)) return nullptr;
  NativeName name;
  platform::FileStatus status;
  if (name.From(path) != kErrNone || name.StatusFollowingLinks(&status) != 0) return nullptr;
  const platform::FileStamp &stamp = status.stamp;
  File file = nullptr;
  uInt32 from = 0;
  int32 length = 0;
  const uInt8 *copy = ResAcquireSharedOpen(stamp, &file, &from, &length);
  if (!copy) return nullptr;
  ResFileIO *io = new (std::nothrow) ResFileIO(file, 1, true);
  if (!io) {
    (void)ResReleaseSharedCopy(copy);  // a file only read loses nothing when it closes
    return nullptr;
  }
  io->fileKept_ = true;
  io->filePosition_ = kPositionUnknown;
  io->view_ = copy;
  io->data_ = copy;
  io->dataStart_ = from;
  io->dataLength_ = length;
  io->position_ = int32(from);
  return io;
}

ResFileIO::~ResFileIO() {
  if (owned_) {
    (void)Close();
    return;
  }
  if (view_) (void)ResReleaseSharedCopy(view_);  // the caller's file is not kept
}

MgErr ResFileIO::Seek(int32 offset, int32 mode) {
  if (!data_) {
    if (!file_) return kErrArg;
    // The start is never clamped: a file known to be there needs no seek.
    if (mode == kSeekFromStart && offset == 0 && filePosition_ == 0) return kErrNone;
    const MgErr err = FMSeek(file_, offset, mode);
    filePosition_ = err == kErrNone && mode == kSeekFromStart && openedHere_ ? offset : kPositionUnknown;
    return err;
  }
  const int64_t end = int64_t(dataStart_) + dataLength_;
  int64_t base = 0;
  if (mode == kSeekFromEnd) base = end;
  else if (mode == kSeekFromCurrent) base = position_;
  else if (mode != kSeekFromStart) return kErrArg;
  const int64_t target = base + offset;
  if (target < int64_t(dataStart_) || target >= end) return kErrEOF;
  position_ = int32(target);
  return kErrNone;
}

MgErr ResFileIO::Read(int32 count, int32 *actual, void *buffer) {
  if (actual) *actual = 0;
  if (count < 0 || (count > 0 && !buffer)) return kErrArg;
  if (!data_) {
    if (!file_) return kErrArg;
    int32 got = 0;
    const MgErr err = FMRead(file_, count, &got, static_cast<UPtr>(buffer));
    if (actual) *actual = got;
    // A short read leaves the position behind the bytes it read.
    if (filePosition_ != kPositionUnknown)
      filePosition_ = err == kErrNone || err == kErrEOF ? filePosition_ + got : kPositionUnknown;
    return err == kErrEOF ? kErrNotResFile : err;
  }
  // The position stays where it is: every read of the engine seeks first.
  if (int64_t(position_) + count > int64_t(dataStart_) + dataLength_) return kErrNotResFile;
  if (count > 0) std::memcpy(buffer, data_ + (position_ - int32(dataStart_)), size_t(count));
  if (actual) *actual = count;
  return kErrNone;
}

MgErr ResFileIO::Write(int32 count, const void *buffer) {
  if (data_ || !file_) return kErrDenied;
  filePosition_ = kPositionUnknown;
  int32 written = 0;
  return FMWrite(file_, count, &written, buffer);
}

MgErr ResFileIO::SetEOF(int32 size) {
  if (data_) return kErrNone;
  filePosition_ = kPositionUnknown;  // a cut can move the position to the new end
  return FSetEOF(file_, size);
}

MgErr ResFileIO::Flush() { return data_ ? kErrNone : FFlush(file_); }

MgErr ResFileIO::ModDate(uInt32 *seconds, int32 *readOnly) {
  if (!file_) {
    *seconds = 0;
    if (readOnly) *readOnly = 1;
    return kErrNone;
  }
  int32 ro = 0;
  const MgErr err = FGetModDateOfFile(nullptr, file_, seconds, &ro);
  if (readOnly) *readOnly = ro;
  return err;
}

MgErr ResFileIO::Map(uInt32 from) {
  // The caller's path is good for the open that maps the file alone; the
  // copy keeps its own.
  const Path openedAs = std::exchange(openedAs_, nullptr);
  if (data_ || image_) return (!file_ && mode_ == 1) ? kErrNone : kErrArg;
  if (!ResMemMapping() || mode_ != 1 || !file_) return kErrNone;
  // Without room for the copy the file is simply read as it is needed;
  // the copy's reads leave the position elsewhere.
  filePosition_ = kPositionUnknown;
  int32 length = 0;
  const uInt8 *copy = ResAcquireSharedCopy(file_, from, &length, openedAs, openedHere_ ? &fileKept_ : nullptr);
  if (!copy) return kErrNone;
  view_ = copy;
  data_ = copy;
  dataStart_ = from;
  dataLength_ = length;
  position_ = int32(from);
  return kErrNone;
}

MgErr ResFileIO::Close() {
  MgErr err = kErrNone;
  if (view_) err = ResReleaseSharedCopy(view_);
  view_ = nullptr;
  if (image_) (void)ZoneHandle(image_, imageKind_).Dispose();
  image_ = nullptr;
  data_ = nullptr;
  dataStart_ = 0;
  dataLength_ = 0;
  if (file_ && !fileKept_) err = FMClose(file_);
  file_ = nullptr;
  fileKept_ = false;
  return err;
}

MgErr ResFileIO::Length(int32 *length) {
  if (data_) {
    *length = int32(dataStart_) + dataLength_;
    return kErrNone;
  }
  return file_ ? FGetEOF(file_, length) : kErrArg;
}

MgErr ResFileIO::ReadAt(uInt32 offset, int32 count, void *buffer) {
  if (offset > uInt32(INT32_MAX)) return kErrNotResFile;
  if (count == 0) return kErrNone;
  if (!data_ && file_ && openedHere_) return ReadFileAt(offset, count, buffer);
  const MgErr err = Seek(int32(offset), kSeekFromStart);
  if (err != kErrNone) return err == kErrEOF ? kErrNotResFile : err;
  int32 got = 0;
  const MgErr readErr = Read(count, &got, buffer);
  if (readErr != kErrNone) return readErr;
  return got == count ? kErrNone : kErrNotResFile;
}

// A file of this object's own needs no seek when its position is already
// at offset, and no size for the seek otherwise: an offset past the end
// reads nothing, which is the same 13 as a seek past the end.
MgErr ResFileIO::ReadFileAt(uInt32 offset, int32 count, void *buffer) {
  if (filePosition_ != int64_t(offset)) {
    filePosition_ = kPositionUnknown;
    if (const int error = platform::FileSetPosition(file_, offset)) return FErrnoToMgErr(error, 0);
    filePosition_ = offset;
  }
  int32 got = 0;
  const MgErr err = Read(count, &got, buffer);
  if (err != kErrNone) return err;
  return got == count ? kErrNone : kErrNotResFile;
}

MgErr ResFileIO::WriteAt(uInt32 offset, int32 count, const void *buffer) {
  if (data_ || !file_) return kErrDenied;
  if (offset > uInt32(INT32_MAX) || int64_t(offset) + count > INT32_MAX) return kErrDiskFull;
  filePosition_ = kPositionUnknown;
  int32 size = 0;
  MgErr err = FGetEOF(file_, &size);
  if (err == kErrNone && int32(offset) > size) err = FSetEOF(file_, int32(offset));
  if (err == kErrNone) err = FMSeek(file_, int32(offset), kSeekFromStart);
  if (err == kErrNone) err = Write(count, buffer);
  return err;
}
