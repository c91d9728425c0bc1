// Converting a datalog file written by an older engine into the current
// form. Every record is read with the data form of the old file's version
// and appended to a new file written beside the old one (in the same
// folder, so the last step is a rename on one file system). Only when the
// new file is complete does it replace the old one, in one rename: until
// then any failure leaves the old file as it was and removes the new one.
#include <atomic>
#include <climits>
#include <cstdio>

#include "exec/files/datalog_internal.h"
#include "platform/files/file_system.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/support.h"
#include "zr/typed_data.h"

namespace {

using namespace datalog;

MgErr RenameOver(Path from, Path to) {
  char source[PATH_MAX], target[PATH_MAX];
  if (MgErr err = FPathToNativeText(from, source, int32(sizeof source), false)) return err;
  if (MgErr err = FPathToNativeText(to, target, int32(sizeof target), false)) return err;
  return FErrnoToMgErr(platform::RenameReplacing(source, target), 0);
}

std::atomic<uInt32> gConversionNumber{0};

// "tmp<process number>-<conversion number>.log" in the folder of path.
Path PathBeside(Path path) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "tmp%x-%x.log", unsigned(ProcessUniqueNumber()),
                              unsigned(++gConversionNumber));
  uInt8 name[64];
  Path made = FEmptyPath(nullptr);
  if (!made || n <= 0 || BytesToPStr(text, size_t(n), name) != n || FDirName(path, made) != kErrNone ||
      FAppendName(made, name) != kErrNone)
    FDestroyPath(&made);
  return made;
}

// Reads every record of the old file and appends it to the new one.
MgErr CopyRecords(File old, File made, const TypeDesc *recordType, uInt32 count, int32 readerFlags) {
  const int32 size = DataSize(recordType);
  UPtr value = DSNewPClr(size_t(size));
  if (!value) return kErrMemFull;
  MgErr err = InflateDefData(recordType, value);
  // A stored type whose default value cannot be made is a damaged one.
  if (err != kErrNone && err != kErrMemFull) err = kErrNotDatalog;
  int32 oldRecord = 0, newRecord = 0;
  for (uInt32 k = 0; k < count && !err; ++k) {
    err = DatalogRead(old, &oldRecord, recordType, 2, 0, readerFlags, value);
    if (!err) err = DatalogWrite(made, &newRecord, recordType, recordType, value);
  }
  DeflateData(recordType, value, value + size);
  DSDisposePtr(value);
  return err;
}

// Writes the converted copy at temp; the old file is only read.
MgErr WriteConverted(File old, Path temp) {
  uInt8 probe[kProbeSize];
  if (ReadAt(old, 0, kProbeSize, probe) != kErrNone) return kErrNotDatalog;
  if (probe[0] != 'D' || probe[1] != 'T' || probe[2] != 'L' || probe[3] != 'G') return kErrNotDatalog;
  const uInt32 version = GetBE32(probe + 4);
  if (version < kOldestVersion || version >= kCurrentTDVersion) {
    DPrintf("bad datalog version");
    return version < kOldestVersion ? kErrDatalogTooOld : kErrDatalogTooNew;
  }
  StoredType stored;
  if (MgErr err = LoadStoredType(old, version, int32(probe[16]) << 8 | probe[17], &stored)) return err;
  const TypeDesc *recordType = stored.RecordType();
  bool measure = false;
  (void)WrittenVersion(recordType, &measure);
  const int32 flags = ReaderFlags(version, measure);
  Layout layout;
  if (MgErr err = LoadLayout(old, recordType, flags, &layout)) return err;
  // The copy holds one record at a time, made from the type's default; it
  // is made even when there are no records, so the file must justify it
  // whatever its count.
  if (RecordsWithRoom(layout, recordType) == 0) return kErrIO;
  File made = nullptr;
  if (MgErr err = DatalogCreate(temp, kDenyNone, nullptr, nullptr, recordType, 1, &made)) return err;
  const MgErr copied = CopyRecords(old, made, recordType, layout.header.count, flags);
  const MgErr closed = FMClose(made);
  return copied ? copied : closed;
}

}  // namespace

MgErr (*gDatalogRenameOver)(Path from, Path to) = RenameOver;

MgErr DatalogConvert(Path path, File *file, int32 *currentRecord, int32 access, int32 deny) {
  if (!FIsAPath(path) || !file || !*file || !currentRecord) return kErrArg;
  Path temp = PathBeside(path);
  if (!temp) return kErrMemFull;
  MgErr err = WriteConverted(*file, temp);
  if (!err) err = gDatalogRenameOver(temp, path);
  if (err) {
    if (FExists(temp)) (void)FRemove(temp);  // the partial copy; the answer is err
    FDestroyPath(&temp);
    return err;
  }
  FDestroyPath(&temp);
  // The converted file stands at the old path: the old one is let go.
  (void)FMClose(*file);
  *file = nullptr;
  File reopened = nullptr;
  if ((err = FMOpen(&reopened, path, access, deny)) != kErrNone) return err;
  *file = reopened;
  *currentRecord = 0;
  return kErrNone;
}
