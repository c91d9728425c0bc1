// The record type a datalog file stores. It is read within the file's
// size, wrapped in memory into a datalog refnum type, converted to machine
// order with the rules of the file's version, mutated to the current form
// and checked by the descriptor checker before anything else reads it.
#include <cstring>

#include "exec/files/datalog_internal.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/type_mutation.h"

namespace datalog {

namespace {

constexpr int32 kWrapperSize = 6;  // size, type word and refnum kind
constexpr int32 kMaxDescriptorSize = 0xFFFE;

// The old-type test of version-3 files: their stored type must be sound
// as stored (the layout of version 3 is checked as it stands).
bool PassesOldTypeTest(const uInt8 *stored, int32 size) { return TDValidate(stored, size, true) == kErrNone; }

}  // namespace

StoredType::~StoredType() {
  if (td) AZDisposeHandle(td);
}

const TypeDesc *StoredType::RecordType() const { return *td + kWrapperSize; }

MgErr LoadStoredType(File file, uInt32 fileVersion, int32 typeSize, StoredType *stored) {
  int32 fileSize = 0;
  if (FGetEOF(file, &fileSize) != kErrNone) return kErrNotDatalog;
  if (typeSize < 4 || int64(kHeaderSize) + typeSize > fileSize || typeSize + kWrapperSize > kMaxDescriptorSize)
    return kErrNotDatalog;
  const int32 total = kWrapperSize + typeSize;
  UHandle h = AZNewHClr(size_t(total));
  if (!h) return kErrMemFull;
  stored->td = h;
  // The wrapper in the stored order: size, flags, code, kind.
  const uInt8 wrapper[kWrapperSize] = {uInt8(total >> 8), uInt8(total), 0x00, TypeCode::Refnum, 0x00, 0x01};
  std::memcpy(*h, wrapper, kWrapperSize);
  if (ReadAt(file, kHeaderSize, typeSize, *h + kWrapperSize) != kErrNone) return kErrNotDatalog;
  if (fileVersion == 3 && !PassesOldTypeTest(*h + kWrapperSize, typeSize)) return kErrIO;
  const uInt32 version = DescriptorVersion(fileVersion);
  int32 size = 0;
  if (TDStandardizeWithin(*h, total, 0, version, &size) != kErrNone || size != total) return kErrNotDatalog;
  int32 changed = 0;
  if (MutateTDHandle(h, 0, 1, version, &changed) != kErrNone) return kErrNotDatalog;
  const int32 mutatedSize = AZGetHandleSize(h);
  if (mutatedSize < kWrapperSize + 4 || TDValidate(*h, mutatedSize, false) != kErrNone) return kErrNotDatalog;
  if (TDSize(*h) != mutatedSize || TDGetU16(*h, 4) != 1 || !DefinedType(*h + kWrapperSize)) return kErrNotDatalog;
  stored->mutated = changed != 0;
  return kErrNone;
}

}  // namespace datalog
