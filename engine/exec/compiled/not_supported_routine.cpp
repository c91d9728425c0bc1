// The routine of the routine-table slots whose operations this engine does
// not offer: compiled code that calls one gets 53 and goes on.
#include "zr/compiled_code.h"
#include "zr/errors.h"

extern "C" int32 NotSupportedRoutine(void) { return kErrNotSupported; }
