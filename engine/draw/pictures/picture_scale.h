// The horizontal scale of picture playback: the destination's width over
// the source's while a picture plays, 1.0 otherwise.
#pragma once

double IPictureHScale(void);
// Set by the player before each record and back to 1.0 when it ends.
void IPictureSetHScale(double scale);
