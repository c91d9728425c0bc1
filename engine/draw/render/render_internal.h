// What the renderer's files share among themselves.
#pragma once

#include "zr/types.h"

// The scene renderer's context and buffer, freed at shutdown.
void RMFreeSceneBuffer(void);
