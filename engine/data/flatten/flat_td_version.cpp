// Descriptors written for and read from older versions go through type
// mutation, in machine order; the byte order conversion on either side
// follows the older version's layout.
#include <cstring>

#include "data/flatten/flatten_internal.h"
#include "zr/memory.h"
#include "zr/type_mutation.h"

MgErr TDMutatedForVersion(const TypeDesc *td, int32 size, uInt32 version, bool toVersion, UPtr *out,
                          int32 *outSize) {
  *out = nullptr;
  *outSize = 0;
  UHandle h = nullptr;
  if (MgErr err = AZNewHandleFromPtr(td, &h, size)) return err;
  MgErr err = MutateTDHandle(h, toVersion ? 1 : 0, 1, version, nullptr);
  if (!err) {
    *outSize = AZGetHandleSize(h);
    if (!(*out = DSNewPtr(size_t(*outSize)))) err = kErrMemFull;
    else std::memcpy(*out, *h, size_t(*outSize));
  }
  AZDisposeHandle(h);
  if (err) *outSize = 0;
  return err;
}
