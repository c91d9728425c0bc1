// Start-up and shutdown of the file manager. Start-up adds the configured
// volumes to the volume table; shutdown gives back the extension tables
// and removes the private temporary folder when nothing is left in it.
#include "platform/files/file_system.h"
#include "zr/files.h"

MgErr FMgrInit(void) {
  FReadVolumeTable();
  return kErrNone;
}

void FMgrExit(void) {
  FDisposeExtensionTables();
  platform::ReleasePrivateTempFolder();
}
