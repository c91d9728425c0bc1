// Steps the control shapes share: the empty-rect check, the choice of
// colour or black-and-white flags, the bevel's edge colours, the pens they
// draw with, and the small geometry of insets, angles and right-angled
// lines.
#pragma once

#include "draw/screen_primitives.h"
#include "zr/colors.h"
#include "zr/control_shapes.h"
#include "zr/geometry.h"

namespace control_shapes {

constexpr DColor kBlack = 0;

// True, after logging the message, when the rect is empty.
bool RefusedEmpty(const Rect &rect, const char *message);

// The port's kind and the flags that mean flat and plain rings on it.
struct PortKind {
  bool bw;
  bool flat;
  bool plainRings;
};
PortKind KindOfPort(uInt32 flags);

// The light and dark edges of the bevel colour (fractions 0.5 and 0.5),
// exchanged for a sunken shape.
struct EdgeColours {
  DColor light, dark;
};
EdgeColours EdgesOf(DColor bevelColor, uInt32 flags);
// The colour's dark variant at the fraction, or `instead` when that is
// transparent.
DColor DarkVariant(DColor colour, double fraction, DColor instead);

// The normal pen in the colour on every port.
void SelectColour(DColor colour);
// The grey pattern pen that draws the black-and-white shading: the bevel
// colour on the fill (white when the fill is transparent).
void SelectDitherPen(DColor bevelColor, DColor fillColor);

// The rect moved in by `by` pixels on every side (out when negative).
Rect Inset(const Rect &rect, int32 by);
// The rect {top, left, bottom, right} from 32-bit sides.
Rect MakeRect(int32 top, int32 left, int32 bottom, int32 right);
// atan(width / height) in whole degrees, truncated; 45 without height.
int32 SplitAngle(const Rect &rect);

// A line from (h0, v0) to (h1, v1), both ends included.
void Line(int32 h0, int32 v0, int32 h1, int32 v1);
// A right-angled line from (h0, v0), vertical leg first, to (h1, v1).
void CornerLine(int32 h0, int32 v0, int32 h1, int32 v1);

// A shape's rects, pixels and right-angled lines in their colours, drawn
// as one call of the drawing layer where the port allows it (else each as
// SelectColour and its own drawing call would draw it), in the order
// given. Each change of colour selects the normal pen in the new colour.
class ShapePieces {
 public:
  ShapePieces() = default;
  ShapePieces(const ShapePieces &) = delete;
  ShapePieces &operator=(const ShapePieces &) = delete;
  ~ShapePieces() { Draw(); }
  // The colour of the pieces that follow; selected again even when it is
  // the colour already in use, as SelectColour is.
  void Colour(DColor colour);
  void PaintRect(const Rect &rect);
  void Pixel(int32 h, int32 v);
  void CornerLine(int32 h0, int32 v0, int32 h1, int32 v1);
  // The pieces so far drawn now.
  void Draw();

 private:
  void Add(const ShapePiece &piece);
  static constexpr int32 kRoom = 24;
  ShapePiece pieces_[kRoom];
  int32 count_ = 0;
  DColor colour_ = 0;
  bool select_ = false;
};

}  // namespace control_shapes
