// Reports of faults in compiled code: an alert that asks the user to pass
// the problem on, and a mark in the code generator's error flags that the
// caller's compile step reads.
#include "zr/codegen_target.h"
#include "zr/events.h"
#include "zr/printf.h"

void CompilerErrorAlert(const char *format, long value) {
  uInt8 message[256];
  uInt8 alert[256];
  PPrintf(message, format, value);
  PPrintf(alert, "Compiler error.  Report this problem to Marlix Tech Support.\n\n%p", message);
  WAlert(alert);
  CurrentCodeGenTarget()->errorFlags |= kCompilerErrorReported;
}
