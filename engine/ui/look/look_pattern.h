// Painting in the 50 % grey pattern of two system colours. The shared
// pattern pen draws in its own colours on colour ports, so they are set
// for the painting and given back after it.
#pragma once

#include "zr/colors.h"
#include "zr/draw.h"
#include "zr/pens.h"

template <typename Paint>
void PaintInHalfPattern(DColor fore, DColor back, Paint paint) {
  (void)DResolveColor(&fore);
  (void)DResolveColor(&back);
  PenState saved{};
  if (DGetPenState(gGrayPatPen, kPenFore | kPenBack, &saved) != kErrNone) return;
  PenState colours = saved;
  colours.foreColor = fore;
  colours.backColor = back;
  if (DSetPenState(gGrayPatPen, kPenFore | kPenBack, &colours) != kErrNone) return;
  DSelectPen(gGrayPatPen, fore, back);
  paint();
  (void)DSetPenState(gGrayPatPen, kPenFore | kPenBack, &saved);
}
