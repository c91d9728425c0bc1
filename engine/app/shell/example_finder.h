// The example finder's libraries: VIs of the application load example
// libraries (kind 0) and device libraries (kind 1) by name and call their
// functions through these exports. Errors go only to the caller's error
// word: 1 bad arguments, 2 library or function not bound, or the error of
// loading the library or binding a function.
#pragma once

#include "zr/types.h"

enum : int32 { kExampleLibrary = 0, kDeviceLibrary = 1 };

// Opens the library of the kind, or takes one more reference to the one
// of that kind already open under the same whole name (case ignored).
ZR_EXPORT void ZROpenLibRefs(const char *library, int32 *error, int32 kind);
// Drops a reference to the open library of the kind (matched by whole
// name, else as the first whose name starts with the given one) and tells
// whether it attached to the engine when loaded. Only such a library is
// unloaded, when its last reference goes; the others stay until shutdown.
ZR_EXPORT void ZRCloseLibRefs(const char *library, int32 *error, Bool32 *attached, int32 kind);
// The functions of an example library and of a device library, called
// with the arguments after the name and the error word. Nothing happens
// when the error word already holds an error.
ZR_EXPORT void ZRLaunchExample(const char *library, void *a, void *b, int32 *error);
ZR_EXPORT void ZRGetSoftwareName(const char *library, void *a, void *b, int32 *error);
ZR_EXPORT void ZRGetExamplesPath(const char *library, void *a, void *b, int32 *error);
ZR_EXPORT void ZRGetExampleDescription(const char *library, void *a, void *b, void *c, int32 *error);
ZR_EXPORT void ZRGetInstalledDevices(const char *library, void *a, void *b, int32 *error);

// Shutdown: every library unloaded, each followed by a pass over the
// pending events, which may still name it; the table emptied.
void ExampleFinderFinish(void);
