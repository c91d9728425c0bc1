// Pieces the text drawing files share: painting a box in a colour and the
// quarter turn of a rect between the text's and the port's orientation.
// Internal to the text drawing of this folder.
#pragma once

#include "zr/colors.h"
#include "zr/draw.h"
#include "zr/geometry.h"
#include "zr/pens.h"

namespace textdraw {

// Paints the rect in the colour (bwColour on black-and-white ports) with
// the normal pen; nothing for a transparent colour or an empty rect. The
// caller's pen is kept.
inline void PaintBox(const Rect &rect, DColor colour, DColor bwColour) {
  if (colour == kDTransparent || DEmptyRect(&rect)) return;
  SavedPen pen;
  DSaveCurPen(&pen);
  DSelectNormPen(colour, bwColour);
  DPaintRect(&rect);
  DRestoreCurPen(&pen);
}

// The rect turned a quarter about its centre.
inline Rect Turned(Rect rect) {
  RotateRect90(&rect);
  return rect;
}

}  // namespace textdraw
