// Least form of the picture bounds pass until it is built: the caller's
// bounds are left as they are.
#include "draw/pictures/picture_bounds.h"

void IGetPictBounds(ImageID, const Rect *, const Rect *, Rect *, DColor, DColor, DColor, DColor) {}
