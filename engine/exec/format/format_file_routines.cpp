// Format Into File and Scan From File: the format and scan engines over
// the file at its mark, with native line ends (an LF of the format or of a
// string is CR LF in the file). A file given by path is opened for the
// call and closed again unless the caller asks for its refnum.
#include "exec/format/format_internal.h"
#include "zr/file_refnums.h"
#include "zr/files.h"

using namespace fmtstr;

namespace {

// The open file of the call: a live refnum's, or one opened from a path.
class CallFile {
 public:
  ~CallFile() {
    if (owned_) (void)FMClose(file_);
  }
  // 0, 1 for a dead refnum or unusable path, or the file error.
  MgErr Open(uintptr_t fileOrPath, int32 isPath, bool forWriting) {
    if (isPath != 1) {
      const FileRefNum refnum = FileRefNum(fileOrPath);
      if (!FIsARefNum(refnum)) return kErrArg;
      refnum_ = refnum;
      return FRefNumToFD(refnum, &file_);
    }
    path_ = reinterpret_cast<Path>(fileOrPath);
    if (!path_ || !FIsAPath(path_)) return kErrArg;
    MgErr err = FMOpen(&file_, path_, forWriting ? kAccessReadWrite : kAccessRead, kDenyNone);
    if (err == kErrNotFound && forWriting) err = FCreate(&file_, path_, 0644, kAccessReadWrite, kDenyNone, nullptr);
    if (err) return err;
    owned_ = true;
    return kErrNone;
  }
  // Hands an opened file over to a new refnum.
  MgErr KeepAs(FileRefNum *refnumOut) {
    if (!refnumOut) return kErrNone;
    if (!owned_) {
      *refnumOut = refnum_;
      return kErrNone;
    }
    if (MgErr err = FNewRefNum(path_, file_, refnumOut)) return err;
    owned_ = false;
    return kErrNone;
  }
  File file() const { return file_; }

 private:
  File file_ = nullptr;
  Path path_ = nullptr;
  FileRefNum refnum_ = 0;
  bool owned_ = false;
};

}  // namespace

int32 FormatIntoFile(int32 /*unused*/, LStrHandle format, uintptr_t fileOrPath, int32 isPath, FileRefNum *refnumOut,
                     int32 count, FormatArgBlock *block) {
  uInt8 fallback[256];
  const FormatText text = FormatOrDefault(format, count, block, fallback);
  if (MgErr err = FormatCheck(text.bytes, text.length, count, block, false)) return -err;
  CallFile file;
  if (MgErr err = file.Open(fileOrPath, isPath, true)) return -err;
  FileByteStream sink;
  MgErr err = sink.Attach(file.file());
  if (!err && FormatToSink(FormatValues::Block(count, block), text.bytes, text.length, &sink, true, &err) < 0 && !err)
    err = kErrIO;
  if (MgErr keepErr = file.KeepAs(refnumOut); !err) err = keepErr;
  if (err == kErrMemFull) return kErrMemFull;
  return -err;
}

int32 ScanFromFile(int32 /*unused*/, LStrHandle format, uintptr_t fileOrPath, int32 isPath, FileRefNum *refnumOut,
                   int32 count, const void *const *defaults, FormatArgBlock *block) {
  if (count < 1) return -1;
  uInt8 fallback[256];
  const FormatText text = FormatOrDefault(format, count, block, fallback);
  if (MgErr err = FormatCheck(text.bytes, text.length, count, block, false, true)) return -err;
  CallFile file;
  if (MgErr err = file.Open(fileOrPath, isPath, false)) return -err;
  FileByteStream source;
  MgErr err = source.Attach(file.file());
  if (!err)
    (void)ScanWithSource(text.bytes, text.length, &source, ScanOutputs::Block(count, block, defaults), &err, true);
  if (MgErr keepErr = file.KeepAs(refnumOut); !err) err = keepErr;
  return err == kErrMemFull ? err : -err;
}
