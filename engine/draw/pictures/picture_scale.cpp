/*
 * Holds the playback scale in one global, 1.0 until first set.
 */
#include "draw/pictures/picture_scale.h"

namespace {
double gPictureHScale = 1.0;
}

double IPictureHScale(void) { return gPictureHScale; }

void IPictureSetHScale(double scale) { gPictureHScale = scale; }
