// The image layer's side of the system clipboard.
#pragma once

#include "zr/errors.h"
#include "zr/images.h"

// Pictures are never taken from the system clipboard (the window layer
// reads its text on its own): *image becomes 0 and the answer is 7.
[[nodiscard]] MgErr IGetClipboard(ImageID *image);
