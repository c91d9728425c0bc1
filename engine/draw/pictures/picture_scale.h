// The horizontal scale of picture playback: the destination's width over
// the source's while a picture plays, 1.0 otherwise.
#pragma once

double IPictureHScale(void);
