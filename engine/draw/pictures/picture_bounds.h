// The area a picture's records draw, in the picture's own coordinates.
#pragma once

#include "zr/images.h"

// Grows bounds (initialised by the caller, usually to the picture's own
// rect) to cover what the picture's records draw. The source and
// destination rects and the colours take no part in it.
void IGetPictBounds(ImageID picture, const Rect *source, const Rect *destination, Rect *bounds, DColor fore,
                    DColor back, DColor foreBW, DColor backBW);
