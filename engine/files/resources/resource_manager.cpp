// Start-up and shutdown of the resource manager: the table of open refnums,
// then the resource lock and the settings of the file factory.
#include "files/resources/rsrc_internal.h"
#include "zr/resources.h"

MgErr RMgrInit(void) {
  const MgErr err = ResMapStart();
  if (err != kErrNone) return err;
  ResFactoryStart();
  return kErrNone;
}

void RMgrExit(void) {
  ResMapStop();
  ResFactoryStop();
}
