// The application's diagnostics settings, read at its start: alerts for
// warnings (once per site unless asked for more) and which reports go to
// the debug log.
#include "zr/app.h"
#include "zr/config.h"
#include "zr/debug.h"

void ZRReadDebugPrefs(void) {
  DbgFlags flags = DbgGetFlags();
  int32 value = 0;
  if (CfgGetDefaultC(kCfgBool, "DWarnDialog", &value) == kErrNone) flags.dWarnDialog = value != 0;
  if (CfgGetDefaultC(kCfgBool, "DWarnLogging", &value) == kErrNone) flags.dWarnLogging = value != 0;
  if (CfgGetDefaultC(kCfgBool, "DPrintfLogging", &value) == kErrNone) flags.dPrintfLogging = value != 0;
  if (CfgGetDefaultC(kCfgBool, "DWarnDialogMultiples", &value) == kErrNone) flags.dWarnDialogMultiples = value != 0;
  DbgSetFlags(flags);
}
