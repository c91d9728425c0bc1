// Reports of faults in compiled code: an alert that asks the user to pass
// the problem on (unless error alerts are suppressed), and a mark in the
// global compile state's error word that the caller's compile step reads.
#include "zr/codegen_target.h"
#include "zr/editor.h"
#include "zr/events.h"
#include "zr/printf.h"
#include "zr/vi_data_space.h"

void CompilerErrorAlert(const char *format, long value) {
  uInt8 message[256];
  uInt8 alert[256];
  PPrintf(message, format, value);
  PPrintf(alert, "Compiler error.  Report this problem to Marlix Tech Support.\n\n%p", message);
  if (!ErrorAlertsSuppressed()) WAlert(alert);
  GCompile()->error |= kCompilerErrorReported;
}
