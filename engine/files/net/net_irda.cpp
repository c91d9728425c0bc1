// IrDA: the kernel of this system has no IrDA support, so every IrDA
// operation answers 58 (not supported).
#include "files/net/net_internal.h"

MgErr NCIrdaDiscoverDevices(UHandle *) {
  if (const MgErr err = NCEnsureInit()) return err;
  return kNCErrNotSupported;
}

MgErr NCIrdaAddrFromServiceName(ConstPStr, NCAddr *) { return kNCErrNotSupported; }
