// The open check of datalog files: whether an open file is a datalog of
// the expected record type, the version it was written with and whether it
// needs converting. The file's position is given back afterwards.
#include "exec/files/datalog_internal.h"
#include "zr/data_compare.h"
#include "zr/flatten.h"

namespace {

using namespace datalog;

MgErr Check(File file, const TypeDesc *expected, uInt32 *version, Bool32 *needsConversion) {
  uInt8 probe[kProbeSize];
  if (ReadAt(file, 0, kProbeSize, probe) != kErrNone) return kErrNotDatalog;
  const uInt32 fileVersion = GetBE32(probe + 4);
  const int32 typeSize = int32(probe[16]) << 8 | probe[17];
  const bool magic = probe[0] == 'D' && probe[1] == 'T' && probe[2] == 'L' && probe[3] == 'G';
  if (!magic || fileVersion < kOldestVersion || fileVersion > kCurrentTDVersion || typeSize < 4)
    return kErrNotDatalog;
  StoredType stored;
  if (MgErr err = LoadStoredType(file, fileVersion, typeSize, &stored)) return err;
  const TypeDesc *recordType = stored.RecordType();
  const bool convert = stored.mutated || fileVersion < kConvertBelowVersion;
  if (!convert) {
    // A file in the current form must hold the records its header counts.
    Layout layout;
    if (LoadLayout(file, recordType, 0, &layout) != kErrNone) return kErrNotDatalog;
  }
  if (expected && CompareTDMode28(recordType, expected) != 0) return kErrNotDatalog;
  *version = fileVersion;
  *needsConversion = convert;
  return kErrNone;
}

}  // namespace

MgErr DatalogOpenCheck(File file, const TypeDesc *expected, uInt32 *version, Bool32 *needsConversion) {
  uInt32 fileVersion = 0;
  Bool32 convert = 0;
  int32 position = 0;
  if (version) *version = 0;
  if (needsConversion) *needsConversion = 0;
  if (!file) return kErrArg;
  if (MgErr err = FMTell(file, &position)) return err;
  const MgErr answer = Check(file, expected, &fileVersion, &convert);
  const MgErr restored = FMSeek(file, position, kSeekFromStart);
  if (answer) return answer;
  if (restored) return restored;
  if (version) *version = fileVersion;
  if (needsConversion) *needsConversion = convert;
  return kErrNone;
}
