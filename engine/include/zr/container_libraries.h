// The ActiveX container control libraries of the engine: registered at OLE
// start and let go at OLE stop.
#pragma once

#include "zr/types.h"

// Loads each library beside the engine and calls its DllRegisterServer; a
// missing library is skipped. Answers how many were registered.
int32 RegisterContainerLibraries(void);
// Unloads the libraries that registration loaded.
void UnregisterContainerLibraries(void);
