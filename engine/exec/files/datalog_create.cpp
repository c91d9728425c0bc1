// Making a new datalog file: the header {"DTLG", version, count 0, root 0}
// and the record type in its stored (big-endian) form.
#include <cstring>

#include "exec/files/datalog_internal.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {

using namespace datalog;

MgErr WriteNewFile(File file, const TypeDesc *recordType) {
  const int32 n = TDSize(recordType);
  UPtr block = DSNewPtr(size_t(kHeaderSize + n));
  if (!block) return kErrMemFull;
  Header header;
  header.version = WrittenVersion(recordType, nullptr);
  EncodeHeader(header, block);
  std::memcpy(block + kHeaderSize, recordType, size_t(n));
  // Converted in the copy, so the caller's descriptor stays in machine order.
  MgErr err = TDStandardizeFlat(block + kHeaderSize, 1, kCurrentTDVersion);
  if (!err) err = WriteAt(file, 0, kHeaderSize + n, block);
  DSDisposePtr(block);
  return err;
}

}  // namespace

MgErr DatalogCreate(Path path, int32 deny, LStrHandle group, const int16 *permissions, const TypeDesc *recordType,
                    Bool32 replace, File *file) {
  if (!file) return kErrArg;
  *file = nullptr;
  if (!FIsAPath(path) || deny < kDenyAll || deny > kDenyNone || (group && *group && (*group)->cnt < 0))
    return kErrArg;
  const int32 mode = permissions ? *permissions : FGetDefPerm(0666);
  File made = nullptr;
  MgErr err = replace ? FCreateAlways(&made, path, mode, kAccessReadWrite, deny, group)
                      : FCreate(&made, path, mode, kAccessReadWrite, deny, group);
  if (err) return err;
  if (recordType) err = WriteNewFile(made, recordType);
  if (err) {
    (void)FMClose(made);  // the error that stopped the create is the answer
    return err;
  }
  *file = made;
  return kErrNone;
}
