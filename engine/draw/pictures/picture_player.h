// Playing a recorded picture into the current port: every record drawn
// through the ordinary drawing calls, its coordinates mapped from the
// picture's frame (source, or the picture's bounds when null) to the
// destination. Nothing happens when the image is not a picture or has no
// data. Pictures drawn from inside pictures nest to a depth of
// kPictMaxNesting; deeper ones draw nothing, and so does a picture drawn
// from inside itself (directly or through other pictures).
#pragma once

#include "zr/images.h"

constexpr int32 kPictMaxNesting = 16;

void IDrawPicture(ImageID picture, const Rect *source, const Rect *destination);
