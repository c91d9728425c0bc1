// Steps the control shapes share.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/control_shapes_internal.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/draw_port.h"
#include "zr/pens.h"

namespace control_shapes {

bool RefusedEmpty(const Rect &rect, const char *message) {
  if (!DEmptyRect(&rect)) return false;
  // Passed through "%s" so that a percent sign in the message is not read as a format.
  DPrintf("%s", message);
  return true;
}

PortKind KindOfPort(uInt32 flags) {
  const bool bw = DIsBW() != 0;
  return {bw, (flags & (bw ? kShapeFlatBW : kShapeFlat)) != 0,
          (flags & (bw ? kShapePlainRingsBW : kShapePlainRings)) != 0};
}

EdgeColours EdgesOf(DColor bevelColor, uInt32 flags) {
  EdgeColours edges{};
  // At half way on a deep screen, a plain 0x808080 gives light 0xBFBFBF and dark 0x404040; below
  // depth 4 both come back black, so the swap changes nothing.
  DGetHilites(bevelColor, &edges.light, &edges.dark, 0.5, 0.5);
  if (flags & kShapeSunken) std::swap(edges.light, edges.dark);
  return edges;
}

DColor DarkVariant(DColor colour, double fraction, DColor instead) {
  DColor dark = kDTransparent;
  // The fraction is the weight of black: 0.25 turns 0x808080 into 0x606060 on a deep screen.
  DGetHilites(colour, nullptr, &dark, 0.5, fraction);
  return dark == kDTransparent ? instead : dark;
}

void SelectColour(DColor colour) { DSelectNormPen(colour, colour); }

void SelectDitherPen(DColor bevelColor, DColor fillColor) {
  constexpr DColor kWhite = 0xFFFFFF;
  DSelectPen(gGrayPatPen, bevelColor, fillColor == kDTransparent ? kWhite : fillColor);
}

// Sides are narrowed to 16 bits here, so results must lie within -32768 to 32767.
Rect MakeRect(int32 top, int32 left, int32 bottom, int32 right) {
  return Rect{int16(top), int16(left), int16(bottom), int16(right)};
}

Rect Inset(const Rect &rect, int32 by) {
  return MakeRect(rect.top + by, rect.left + by, rect.bottom - by, rect.right - by);
}

int32 SplitAngle(const Rect &rect) {
  const int32 width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (height <= 0) return 45;
  // A rect 30 wide and 10 high gives 71 (atan 3 is about 71.6).
  return int32(std::atan(double(width) / double(height)) * 180.0 / std::numbers::pi);
}

void Line(int32 h0, int32 v0, int32 h1, int32 v1) {
  DMoveTo(h0, v0);
  DLineTo(h1, v1);
}

void CornerLine(int32 h0, int32 v0, int32 h1, int32 v1) {
  DMoveTo(h0, v0);
  DMHLineTo(h1, v1, 1);
}

// Draws nothing: the request waits for the next piece added, so of two calls in a row only the
// last counts.
void ShapePieces::Colour(DColor colour) {
  colour_ = colour;
  select_ = true;
}

void ShapePieces::Add(const ShapePiece &piece) {
  // A full batch is drawn first, which empties the array and keeps the order of the pieces.
  if (count_ == kRoom) Draw();
  pieces_[count_] = piece;
  pieces_[count_].colour = colour_;
  pieces_[count_].select = select_;
  select_ = false;
  ++count_;
}

void ShapePieces::PaintRect(const Rect &rect) { Add(ShapePiece{ShapePiece::kRect, false, 0, rect, 0, 0, 0, 0}); }

void ShapePieces::Pixel(int32 h, int32 v) { Add(ShapePiece{ShapePiece::kPixel, false, 0, Rect{}, h, v, h, v}); }

void ShapePieces::CornerLine(int32 h0, int32 v0, int32 h1, int32 v1) {
  Add(ShapePiece{ShapePiece::kCornerLine, false, 0, Rect{}, h0, v0, h1, v1});
}

void ShapePieces::Draw() {
  const int32 count = count_;
  // Cleared before drawing, so a later Draw, such as the destructor's, does not repeat these
  // pieces.
  count_ = 0;
  if (!count) return;
  // The screen's table draws them in one call; any other table (a
  // printer's, a refusing one) gets the calls one by one.
  const DrawFuncTable *table = DCurrentDrawFuncTable();
  // When HostPaintPieces returns false, the loop below draws the whole batch instead.
  if (table && table->slots[kDrawMHLineTo] == reinterpret_cast<void *>(HostMHLineTo) && HostPaintPieces(pieces_, count))
    return;
  for (int32 i = 0; i < count; ++i) {
    if (pieces_[i].select) SelectColour(pieces_[i].colour);
    DrawShapePiece(pieces_[i]);
  }
}

}  // namespace control_shapes

int32 BevelWidth(Rect *rect, int32 width) {
  if (width > 0) {
    const int32 side = std::min(rect->right - rect->left, rect->bottom - rect->top);
    // The clamp leaves at least 2 pixels between opposite edges: side 9 allows (8 - 2) / 2 = 3,
    // leaving 3. A zero or negative width skips it.
    width = side <= 3 ? 0 : std::min(width, ((side & ~1) - 2) / 2);
  }
  *rect = control_shapes::Inset(*rect, width);
  return width;
}
