// Exported names with no work to do in this engine: each answers 0 and does
// nothing else. Declared here where engine code takes their address.
#pragma once

#include "zr/types.h"

// Compiled code reaches it through the routine table; code it guards never
// runs.
ZR_EXPORT int32 AutoSetPITool(void);
// The shared empty routine of the routine table: it takes whatever it is
// given, does nothing and answers 0.
ZR_EXPORT int32 DNReleaseCookie(void);
