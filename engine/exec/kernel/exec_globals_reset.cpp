// The execution globals' run state at start-up: no VI called synchronously
// from the main thread is running, and no VI has run yet (the idle step
// answers that it has no work until one does).
#include "zr/app.h"
#include "zr/exec.h"

void ResetExecGlobals(void) {
  ResetCallInstrNesting();
  ClearVIHasRun();
}
