// Reading one entry of a library: its data resource, expanded ('CPRF') or
// copied ('UCRF') into a sink.
#include "files/vi_library/vi_library_cache_internal.h"
#include "zr/memory.h"

namespace vilib {

// A resource marked kResChanged stays loaded, as does one whose attributes cannot be read; only an
// unchanged one is released. The handle belongs to the library, so it is not disposed here.
EntryReader::~EntryReader() {
  if (!data_) return;
  int32 attributes = 0;
  if (RGetAttrs(data_, &attributes) == kErrNone && !(attributes & kResChanged)) (void)RRelease(data_);
}

MgErr EntryReader::OpenById(ResRefnum library, int32 id) {
  // Any failure to get the compressed type, not only a missing resource, leads to the stored type,
  // and the caller then sees the error of that second lookup.
  compressed_ = RGet(library, kLibCompressedType, id, &data_) == kErrNone;
  if (compressed_) return kErrNone;
  return RGet(library, kLibStoredType, id, &data_);
}

MgErr EntryReader::OpenByName(ResRefnum library, ConstPStr name) {
  compressed_ = RGetNamed(library, kLibCompressedType, name, &data_) == kErrNone;
  if (compressed_) return kErrNone;
  return RGetNamed(library, kLibStoredType, name, &data_);
}

MgErr EntryReader::Size(int32 *size) const {
  *size = 0;
  if (!data_) return kErrArg;
  if (!compressed_) {
    *size = AZGetHandleSize(data_);
    return kErrNone;
  }
  return LibCompressedLength(*data_, AZGetHandleSize(data_), size);
}

MgErr EntryReader::ReadInto(LibEntrySink *sink) const {
  if (!data_) return kErrArg;
  const int32 size = AZGetHandleSize(data_);
  return compressed_ ? LibExpand(*data_, size, sink) : LibCopyStored(*data_, size, sink);
}

// Looks the name up in the directory, not among the data resources as OpenByName does. A missing
// name gives kErrNotFound, a malformed directory the error of ADirGet.
MgErr FindEntry(ResRefnum library, ConstPStr name, ADirEntry *entry) {
  UHandle dir = nullptr;
  int32 count = 0;
  if (const MgErr err = ADirGet(library, &dir, &count)) return err;
  const int32 size = AZGetHandleSize(dir);
  const int32 at = ADirFindName(*dir, size, name);
  if (at < 0) return kErrNotFound;
  int32 next = 0;
  return ADirEntryAt(*dir, size, at, entry, &next);
}

MgErr ExpandToHandle(const EntryReader &reader, UHandle *out) {
  *out = nullptr;
  int32 size = 0;
  if (const MgErr err = reader.Size(&size)) return err;
  UHandle h = AZNewHandle(size_t(size));
  if (!h) return kErrMemFull;
  HandleEntrySink sink(h);
  // A failed read may have filled part of the handle, so it is disposed and *out stays null.
  if (const MgErr err = reader.ReadInto(&sink)) {
    AZDisposeHandle(h);
    return err;
  }
  *out = h;
  return kErrNone;
}

}  // namespace vilib
