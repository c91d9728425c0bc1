// The system look's switches and the themed look's widgets, as the window
// manager draws with them.
#pragma once

#include "zr/geometry.h"
#include "zr/types.h"

// 1 while the operating system's visual styles are in use.
int32 DUsingVisualStyles(void);
// Draws the themed size box in the rect (engine coordinates); 1 when it
// was drawn, 0 when the theme could not draw it.
int32 ThemeSizeBox(const Rect *rect, int32 rightAligned);
