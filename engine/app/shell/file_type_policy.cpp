// Whether the engine registers its document types at start-up: the
// configuration key "RegisterExtensions", on by default only for an engine
// started by the launcher whose application file is not a built
// application. The engine layout registers the reduced table.
#include "zr/app_file.h"
#include "zr/config.h"
#include "zr/file_types.h"
#include "zr/manager.h"
#include "zr/special_folders.h"

MgErr ApplyFileTypePolicy(void) {
  Bool32 registerTypes = MgStartedByLauncher() && !IsBuiltApp();
  (void)CfgGetDefaultC(kCfgBool, "RegisterExtensions", &registerTypes);
  if (registerTypes) RegisterFileTypes(DocumentFileTypes(AppEngineLayout()));
  return kErrNone;
}
