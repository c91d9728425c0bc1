// What the renderer's files share among themselves.
#pragma once

#include "zr/types.h"

// The scene renderer's context and buffer, freed at shutdown.
void RMFreeSceneBuffer(void);
// Whether the wireframe request was raised since the last call (which
// lowers it): the part renderer then flushes its cache and switches the
// polygon mode.
bool RMTakeWireframeRequest(void);
