// The least form of the playback scale: no picture plays at a scale here
// yet, so it is always 1.0.
#include "draw/pictures/picture_scale.h"

double IPictureHScale(void) { return 1.0; }
