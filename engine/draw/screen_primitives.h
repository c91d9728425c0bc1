// The screen table's drawing operations: lines, shapes, gray-out,
// inversion, scrolling and the port's clip, drawn with the platform's
// drawing layer into the port's device context, or recorded while the
// port records a picture. Arguments are in engine coordinates; a device
// position is the engine position minus the port's origin. Main thread
// only.
#pragma once

#include "draw/draw_services.h"
#include "zr/debug.h"
#include "zr/draw_port.h"

// The screen pen position, engine coordinates: line operations start at
// it and leave it at the caller's end point.
extern Point gScreenPenPos;

// The first step of an operation given a rect or points: a null one is
// warned as a bad parameter, and the operation does nothing more.
inline bool BadParameter(const void *argument) {
  if (argument) return false;
  DInternalWarn("bad parameter");
  return true;
}

// The second step: while the port records a picture, the operation's
// record is appended instead of drawing. True when it was.
template <typename... A>
bool Recorded(int32 opcode, A... arguments) {
  if (!gPort.recording) return false;
  (void)IRecord(opcode, arguments...);
  return true;
}

// Lines and the pen position.
void HostGetPenPos(int32 *packedPoint);
void HostMove(int32 dh, int32 dv);
void HostMoveTo(int32 h, int32 v);
void HostLine(int32 dh, int32 dv);
void HostLineTo(int32 h, int32 v);
void HostMHLine(int32 dh, int32 dv, int32 verticalFirst);
void HostMHLineTo(int32 h, int32 v, int32 verticalFirst);
void HostSetPixel(int32 h, int32 v);

// A piece of a shape in one colour: a painted rect, a pixel at (h0, v0), or
// a right-angled line from (h0, v0), vertical leg first, to (h1, v1). A
// piece marked `select` selects the normal pen in its colour first; the
// pieces after it, up to the next such piece, draw with that pen.
struct ShapePiece {
  enum Kind : uInt8 { kRect, kPixel, kCornerLine };
  Kind kind;
  bool select;
  DColor colour;
  Rect rect;
  int32 h0, v0, h1, v1;
};
// The piece through the drawing entry points (DPaintRect, DSetPixel, or
// DMoveTo and DMHLineTo), in the pen already selected.
void DrawShapePiece(const ShapePiece &piece);
// The pieces drawn as the pen selections, DPaintRect, DSetPixel and
// DMoveTo with DMHLineTo would draw them, in one call: while a thin solid
// pen copies onto a pixel surface (and nothing is recorded) each run of one
// colour is one platform call. False, having drawn nothing, when the port
// is not of that kind.
bool HostPaintPieces(const ShapePiece *pieces, int32 count);

// Polylines and polygons, through one shared buffer of device points.
void HostPolyLine(const Point *points, int32 n);
void HostPaintPoly(const Point *points, int32 n, int32 flag);

// Rectangles, inversion and scrolling.
void HostFrameRect(const Rect *rect);
void HostPaintRect(const Rect *rect);
// Each rect painted as HostSelectNormPen(colour, colour) and HostPaintRect
// would paint it, in order, the last colour left selected: on a pixel
// surface (nothing recorded, printed or exported) the colours' brushes are
// neither made nor selected but for the first and last colour, and the
// rects go in one platform call. False, having drawn nothing, when the
// port is not of that kind, a colour is transparent or a rect is empty, or
// (the first colour selected) the pen's brushes are not cached or its
// mode is no pattern mode: the caller paints the rects one by one.
bool HostPaintRectsInColours(const Rect *rects, const DColor *colours, int32 count);
void HostHiliteRect(const Rect *rect, uInt32 a, uInt32 b, uInt32 c, uInt32 d);
void HostScrollRect(const Rect *rect, int32 dh, int32 dv, int32 invalidate, DColor fillColour, DColor bwFillColour);

// Rounded rectangles, ovals, arcs and gray-out.
void HostFrameRoundRect(const Rect *rect, int32 ovalWidth, int32 ovalHeight);
void HostPaintRoundRect(const Rect *rect, int32 ovalWidth, int32 ovalHeight);
void HostFrameOval(const Rect *rect);
void HostPaintOval(const Rect *rect);
void HostFrameArc(const Rect *rect, int32 startAngle, int32 arcAngle);
void HostPaintArc(const Rect *rect, int32 startAngle, int32 arcAngle);
void HostGrayOutRect(const Rect *rect, DColor colour);

// The port's clip applied to the device by image kind, and read back.
void HostSetClip(const Rect *rect);
void HostGetClip(Rect *out);
