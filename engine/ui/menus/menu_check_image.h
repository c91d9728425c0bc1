// The default check-mark image of menus: drawn in the check column of a
// checked item that has no mark image of its own.
#pragma once

#include "zr/images.h"

// Stores the image and its rectangle moved to 0,0 (0 forgets it).
void SetMenuCheckImage(ImageID image);
ImageID MenuCheckImage(void);
// The stored image's rectangle with its top left at 0,0 (empty without one).
Rect MenuCheckImageRect(void);
