// The real size of a descriptor.
#include "data/descriptors/td_internal.h"

MgErr TDTotalSize(UHandle tdHandle, int32 *size) {
  if (!tdHandle || !*tdHandle || !size) return kErrArg;
  const TypeDesc *td = *tdHandle;
  *size = TDSize(td);
  // A cluster past 0xFFFF bytes saturates its size word; it ends where its
  // elements (and its name) end.
  if (*size == 0xFFFF && TDCode(td) == TypeCode::Cluster) {
    const int32 end = TDBodyEnd(td);
    *size = TDHasName(td) ? end + PStrPaddedSize(td + end) : end;
  }
  return kErrNone;
}
