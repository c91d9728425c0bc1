// What the colour model's files share.
#pragma once

#include "zr/types.h"

// The application palette; null until it is loaded (the default palette
// exists from then on).
extern UHandle gAppPalette;
inline bool DHasAppPalette(void) { return gAppPalette != nullptr; }
