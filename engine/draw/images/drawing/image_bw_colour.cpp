// The black-and-white substitutes of drawing colours.
#include "draw/images/image_drawing.h"

DColor IBWColor(DColor colour, DColor bwColour, int32 transparentToo) {
  if (colour == kDTransparent) return transparentToo ? bwColour : colour;
  return DIsBW() ? bwColour : colour;
}
