// The shadow image of printed pictures: the pixmap the player draws each
// record into first when a picture made for printing is printed, and a
// note of how the last playback used it.
#pragma once

#include "zr/images.h"

// Makes the shadow pixmap of the rect, full colour: 0, or ICreatePixmap's
// error.
MgErr PictShadowPixmap(WindHandle window, const Rect *rect, ImageID *out);

// How the last playback that asked for a shadow went: whether a pixmap was
// had, at which scale and of which rect, and how many records the real
// pass copied from it.
struct PictShadowReport {
  int32 used;
  double scale;
  Rect rect;
  int32 copies;
};
PictShadowReport PictLastShadow(void);
// Clears the note (before a playback that is to be looked at).
void PictShadowForget(void);
// Set by the player.
void PictShadowNote(bool used, double scale, const Rect &rect);
void PictShadowCopies(int32 copies);
