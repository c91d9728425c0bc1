// The typed resource reader and writer bound to one source.
#include "files/resources/rsrc_internal.h"
#include "zr/debug.h"

namespace {
constexpr uInt32 kPathListType = FourCharTag("PTH#");
}  // namespace

RFReadWrite::RFReadWrite(ResRefnum refnum) : source_(ResGetSource(refnum)) {
  if (ResIsNullSource(source_)) {
    source_ = nullptr;
    return;
  }
  ResFile *file = ResGetFile(refnum);
  if (!ResIsNullSource(file)) file_ = file;
}

RFReadWrite::~RFReadWrite() {
  if (temporary_) {
    int32 kind = 0;
    ResUnregister(temporary_, &kind);
  }
  if (owned_) {
    // A destructor has no one to tell: the failure goes to the debug output.
    if (MgErr err = source_->Close()) DPrintf("RFReadWrite: closing its resource file failed with %d", int(err));
    delete source_;
  }
}

MgErr RFReadWrite::Open(Path path, int32 mode) {
  if (source_) return kErrArg;
  ZRResFile *file = nullptr;
  const MgErr err = ResFileFactory::OpenPath(path, mode, &file, nullptr, nullptr);
  if (err != kErrNone) return err;
  source_ = file_ = file;
  owned_ = true;
  return kErrNone;
}

MgErr RFReadWrite::CreateFile(Path path, Bool32 replace, uInt32 creator, uInt32 type, int32 permissions) {
  return ResFileFactory::RCreateFile(path, replace, creator, type, permissions);
}

ResFile *RFReadWrite::File() {
  if (!file_) DAbort("Uninitialized RFReadWrite");
  return file_;
}

ResRefnum RFReadWrite::Refnum() {
  if (!temporary_ && source_) temporary_ = ResRegister(source_, 0);
  return temporary_;
}

MgErr RFReadWrite::Bytes(uInt32 type, int32 id, const uInt8 **bytes, int32 *size) {
  if (!source_) return kErrNoSuchRes;
  // The holder reference taken for the lookup is dropped at once: the
  // resource stays loaded through its file's map.
  ResHolderRef holder;
  const MgErr err = source_->Get(type, id, &holder);
  if (err != kErrNone) return err;
  *bytes = holder.data()->Pointer();
  *size = holder.data()->Size();
  return kErrNone;
}

MgErr RFReadWrite::GetIndPath(Path *path, int32 id, int32 index) {
  const uInt8 *bytes = nullptr;
  int32 size = 0;
  const MgErr err = Bytes(kPathListType, id, &bytes, &size);
  return err != kErrNone ? err : FPathListGetIndPath(bytes, size, index, path);
}

MgErr RFReadWrite::AddResource(const void *bytes, int32 length, uInt32 type, int32 id, ConstPStr name) {
  return File()->AddBytes(bytes, length, type, id, name);
}
