// The drawing of bitmap images (icons and pixmaps) that the image slot
// hands on to.
#pragma once

#include "draw/images/image_entries.h"

struct BitmapDraw {
  ImageID image;                      // kinds 1 to 4 and 6
  Rect source;                        // image coordinates
  Rect dest;                          // engine coordinates
  DColor fore, back, foreBW, backBW;  // fore and back already substituted for the port
  ImageID mask;                       // 0: none
  bool familyMask;                    // the mask is an icon family's, its host bitmap made ready
  Rect maskSource;                    // the mask's source rect, when it is not the family's
};

// Draws the bitmap image: onto printers that do not print through
// bitmaps through a temporary pixmap or rectangle by rectangle, else
// through its host bitmap.
void IDrawBitmapImage(const BitmapDraw &draw);
