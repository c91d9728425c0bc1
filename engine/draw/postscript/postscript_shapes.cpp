// Lines and shapes of the PostScript table. Each writes its path with the
// prolog's procedures in the engine's coordinates, after the clip asked
// for; nothing is drawn while the pen is transparent. A line of odd width
// runs through the middle of its pixels (half a unit in from the
// coordinates), a framed shape is inset by half the pen so that its
// stroke stays inside, and shapes painted with a pattern are clipped to
// their outline and filled with fillpat.
#include <string>

#include "draw/pen_internal.h"
#include "draw/postscript/postscript_internal.h"
#include "zr/geometry.h"
#include "zr/pens.h"
#include "zr/printf.h"

namespace {
// Falls back to 1, the size of the normal pen, when no pen in the table is current.
int32 CurrentPenSize(void) { return PenInTable(gPens.curPen) ? Pen(gPens.curPen).size : 1; }

Point &PenPos(void) { return DCurrentDrawFuncTable()->penPos; }

// Whether b lies on a straight horizontal or vertical run from a to c.
bool OnStraightRun(const Point &a, const Point &b, const Point &c) {
  // The point must lie between its neighbours, not just on their line: from 0 over 5 to 10 the
  // middle point can go, but from 0 over 10 back to 5 it is the turning point and has to stay.
  if (a.h == b.h && b.h == c.h) return (a.v <= b.v && b.v <= c.v) || (a.v >= b.v && b.v >= c.v);
  if (a.v == b.v && b.v == c.v) return (a.h <= b.h && b.h <= c.h) || (a.h >= b.h && b.h >= c.h);
  return false;
}

// An ellipse as the arc procedures want it, by centre and half axes: a box from 10 to 30 across
// has cx = 20 and a = 10.
struct Oval {
  float cx, cy, a, b;
};
Oval OvalOf(float l, float t, float r, float btm) {
  return Oval{(l + r) / 2, (t + btm) / 2, (r - l) / 2, (btm - t) / 2};
}
}  // namespace

void PSMoveTo(int32 h, int32 v) { PenPos() = Point{int16(v), int16(h)}; }
void PSMove(int32 dh, int32 dv) { PSMoveTo(PenPos().h + dh, PenPos().v + dv); }

// With a solid pen of size 1, a line from (10, 20) to (30, 20) runs from 10.5 20.5 to 30.5 20.5.
// With a pattern, the two ends go to fillpat as the corners of the area to tile, so no path is
// started.
void PSLineTo(int32 h, int32 v) {
  PSUpdateClip();
  if (!gPens.penTransparent) {
    const double o = CurrentPenSize() % 2 ? 0.5 : 0;
    const Point at = PenPos();
    PSLineText line;
    if (!psPatternFlag) line.Text("newpath ");
    line.Fixed(at.h + o, 1);
    line.Fixed(at.v + o, 1);
    if (!psPatternFlag) line.Text("moveto ");
    line.Fixed(h + o, 1);
    line.Fixed(v + o, 1);
    if (psPatternFlag) {
      line.Text(psPatternOperands);
      line.Text(" fillpat");
    } else {
      line.Text("lineto stroke");
    }
    line.Text(kPSLineEnd);
  }
  // The position moves even when the pen is transparent, since relative moves and lines start from
  // it.
  PSMoveTo(h, v);
}

void PSLine(int32 dh, int32 dv) { PSLineTo(PenPos().h + dh, PenPos().v + dv); }

void PSMHLineTo(int32 h, int32 v, int32 verticalFirst) {
  // A copy is needed here, as the first leg moves the pen position. A second leg is drawn only if
  // both coordinates differ.
  const Point at = PenPos();
  if (h != at.h && v != at.v) {
    if (verticalFirst)
      PSLineTo(at.h, v);
    else
      PSLineTo(h, at.v);
  }
  PSLineTo(h, v);
}

void PSMHLine(int32 dh, int32 dv, int32 verticalFirst) { PSMHLineTo(PenPos().h + dh, PenPos().v + dv, verticalFirst); }

void PSSetPixel(int32 h, int32 v) {
  PSUpdateClip();
  PSMoveTo(h, v);
  if (gPens.penTransparent) return;
  // Strokes a square of 0.04 units about the pixel's middle, from 7.48 to 7.52 for h = 7, so the
  // pen's width makes the dot. The trailing PostScript comment runs to the line end, which
  // therefore has to follow it.
  PSWriteF("%ld.48 %ld.48 %ld.52 %ld.52 rect stroke  %%SetPixel%s", long(h), long(v), long(h), long(v), kPSLineEnd);
}

// Here n counts segments, so pts holds n + 1 points and pts[n] is read. The points (0,0), (10,0),
// (10,10) with n = 2 give "0 0[[10 0][10 10]] polyLine": the start, then an array of the points to
// draw to.
void PSPolyPath(const Point *pts, int32 n, int32 fill) {
  if (n == 1) {
    PSMoveTo(pts[0].h, pts[0].v);
    PSLineTo(pts[1].h, pts[1].v);
    return;
  }
  const bool pattern = fill && psPatternFlag;
  std::string text = pattern ? "gsave " : "";
  char part[64];
  SPrintf(part, "%d %d[", int32(pts[0].h), int32(pts[0].v));
  text += part;
  Point last = pts[0];
  for (int32 i = 1; i < n; ++i) {
    // The comparison is with the last point written, not the last one seen, so a long straight run
    // shrinks to its two ends.
    if (OnStraightRun(last, pts[i], pts[i + 1])) continue;
    SPrintf(part, "[%d %d]", int32(pts[i].h), int32(pts[i].v));
    text += part;
    last = pts[i];
    // Long outlines go out in pieces. The cut falls between complete points, so the array simply
    // continues in the next piece.
    if (text.size() > 220) {
      PSWrite(text.c_str());
      text.clear();
    }
  }
  SPrintf(part, "[%d %d]]", int32(pts[n].h), int32(pts[n].v));
  text += part;
  if (!fill) {
    text += " polyLine";
  } else if (pattern) {
    // The procedure fillpat tiles a rectangle, so it gets the bounds of the points while clipPoly
    // confines the paint to the outline. The clip is undone by the grestore that matches the gsave
    // at the start.
    Rect box{pts[0].v, pts[0].h, pts[0].v, pts[0].h};
    for (int32 i = 1; i < n; ++i) {
      if (pts[i].h < box.left) box.left = pts[i].h;
      if (pts[i].h > box.right) box.right = pts[i].h;
      if (pts[i].v < box.top) box.top = pts[i].v;
      if (pts[i].v > box.bottom) box.bottom = pts[i].v;
    }
    PSWrite(text.c_str());
    char tail[300];
    SPrintf(tail, " clipPoly %s %ld %ld %ld %ld %s fillpat grestore", kPSLineEnd, long(box.left), long(box.top),
            long(box.right), long(box.bottom), psPatternOperands);
    text = tail;
  } else {
    text += " paintPoly";
  }
  text += kPSLineEnd;
  PSWrite(text.c_str());
}

void PSPolyLine(const Point *pts, int32 n) {
  if (!pts || n < 1) return;
  PSUpdateClip();
  if (!gPens.penTransparent) PSPolyPath(pts, n, 0);
  // Reached with a transparent pen too, so the position ends on the last point either way.
  PSMoveTo(pts[n].h, pts[n].v);
}

void PSPaintPoly(const Point *pts, int32 n, int32) {
  if (!pts || n < 1) return;
  PSUpdateClip();
  if (!gPens.penTransparent) PSPolyPath(pts, n, 1);
}

void PSFrameRect(const Rect *r) {
  PSUpdateClip();
  if (gPens.penTransparent) return;
  // A pen of size 3 on a rect from 0 to 100 strokes from 1.5 to 98.5, and its outer edge falls on
  // the rect.
  const float s = float(CurrentPenSize()) / 2;
  const float l = r->left + s, t = r->top + s, rt = r->right - s, b = r->bottom - s;
  PSLineText line;
  for (const float x : {l, t, rt, b}) line.Fixed(x, 2);
  line.Text("rect stroke");
  line.Text(kPSLineEnd);
}

void PSPaintRect(const Rect *r) {
  PSUpdateClip();
  if (gPens.penTransparent) return;
  PSLineText line;
  for (const int32 x : {r->left, r->top, r->right, r->bottom}) line.Int(x);
  if (psPatternFlag) {
    line.Text(psPatternOperands);
    line.Text(" fillpat");
  } else {
    line.Text("rect fill");
  }
  line.Text(kPSLineEnd);
}

void PSRoundRect(const Rect *r, int32 ovalWidth, int32 ovalHeight, int32 fill) {
  PSUpdateClip();
  if (gPens.penTransparent) return;
  const float inset = fill ? 0.5f : float(CurrentPenSize()) / 2;
  const float L = r->left + inset, T = r->top + inset, R = r->right - inset, B = r->bottom - inset;
  const bool pattern = fill && psPatternFlag;
  if (pattern) PSWrite("gsave ");
  const int32 w = int32(R - L), h = int32(B - T);
  // Corner ovals larger than the box are cut down to it, so that opposite corners cannot overlap.
  const float dW = float(ovalWidth < w ? ovalWidth : w), dH = float(ovalHeight < h ? ovalHeight : h);
  // Each corner is one Bezier curve. For an oval of 20 by 20 it starts 10 units from the corner of
  // the box, has its control points 4 units from it, and ends 10 units along the next side.
  const float hw = dW / 2, e = dH / 2, cw = 0.2f * dW, ch = 0.2f * dH;
  float v[14];
  // Each call refills v from the start, so the values must be written out before the next call.
  auto put = [&](std::initializer_list<float> values) {
    int32 i = 0;
    for (float x : values) v[i++] = x;
  };
  put({L, T + e, L, T + ch, L + cw, T, L + hw, T, R - hw, T});
  PSWriteF(
      "%.;newpath %.2{fS}f %.2{fS}f moveto%s%.2{fS}f %.2{fS}f %.2{fS}f %.2{fS}f %.2{fS}f %.2{fS}f curveto "
      "%.2{fS}f %.2{fS}f lineto%s",
      &v[0], &v[1], kPSLineEnd, &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], kPSLineEnd);
  const char *corner = "%.;%.2{fS}f %.2{fS}f %.2{fS}f %.2{fS}f %.2{fS}f %.2{fS}f curveto %.2{fS}f %.2{fS}f lineto%s";
  put({R - cw, T, R, T + ch, R, T + e, R, B - e});
  PSWriteF(corner, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], kPSLineEnd);
  put({R, B - ch, R - cw, B, R - hw, B, L + hw, B});
  PSWriteF(corner, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], kPSLineEnd);
  // The last corner ends at L, T + e, where the path began.
  put({L + cw, B, L, B - ch, L, B - e});
  PSWriteF("%.;%.2{fS}f %.2{fS}f %.2{fS}f %.2{fS}f %.2{fS}f %.2{fS}f curveto%s", &v[0], &v[1], &v[2], &v[3], &v[4],
           &v[5], kPSLineEnd);
  if (!fill)
    PSWriteF("closepath stroke%s", kPSLineEnd);
  else if (pattern)
    PSWriteF("closepath clip %ld %ld %ld %ld %s fillpat grestore%s", long(r->left), long(r->top), long(r->right),
             long(r->bottom), psPatternOperands, kPSLineEnd);
  else
    PSWriteF("closepath fill%s", kPSLineEnd);
}

void PSFrameRoundRect(const Rect *r, int32 ovalWidth, int32 ovalHeight) { PSRoundRect(r, ovalWidth, ovalHeight, 0); }
void PSPaintRoundRect(const Rect *r, int32 ovalWidth, int32 ovalHeight) { PSRoundRect(r, ovalWidth, ovalHeight, 1); }

void PSOval(const Rect *r, int32 fill) {
  PSUpdateClip();
  if (gPens.penTransparent) return;
  const float inset = fill ? 0 : float(CurrentPenSize()) / 2;
  const Oval o = OvalOf(r->left + inset, r->top + inset, r->right - inset, r->bottom - inset);
  const bool pattern = fill && psPatternFlag;
  PSLineText line;
  if (pattern) line.Text("gsave ");
  // Centre and half axes, then the angles, are the operands that ovalFill, ovalClip and arcStroke
  // share.
  for (const float x : {o.cx, o.cy, o.a, o.b}) line.Fixed(x, 2);
  line.Text("0 360 ");
  if (!fill) {
    line.Text("arcStroke");
  } else if (pattern) {
    line.Text("ovalClip ");
    line.Text(kPSLineEnd);
    line.Text(" ");
    for (const int32 x : {r->left, r->top, r->right, r->bottom}) line.Int(x);
    line.Text(psPatternOperands);
    line.Text(" fillpat grestore");
  } else {
    line.Text("ovalFill");
  }
  line.Text(kPSLineEnd);
}

void PSFrameOval(const Rect *r) { PSOval(r, 0); }
void PSPaintOval(const Rect *r) { PSOval(r, 1); }

void PSArc(const Rect *r, int32 startAngle, int32 arcAngle, int32 fill) {
  PSUpdateClip();
  if (gPens.penTransparent) return;
  const float halfW = fill ? 0 : float(CurrentPenSize()) / 2;
  const Oval o = OvalOf(r->left + halfW, r->top + halfW, r->right - halfW, r->bottom - halfW);
  // Angles count clockwise from the top, while PostScript's zero points right; with y growing
  // downwards, taking off 90 is enough. Start 0 with arc 90 becomes -90 to 0, top to right. A
  // negative arc runs the other way through the arcn procedures.
  const long e = long(startAngle) - 90, f = e + arcAngle;
  const bool forward = arcAngle >= 0;
  const bool pattern = psPatternFlag != 0;
  if (fill && pattern) {
    PSWriteF("%.;gsave %.2{fS}f %.2{fS}f 2 copy %.2{fS}f %.2{fS}f %ld %ld %s%s", &o.cx, &o.cy, &o.a, &o.b, e, f,
             forward ? "arcFillClip" : "arcnFillClip", kPSLineEnd);
  } else if (fill) {
    PSLineText line;
    line.Fixed(o.cx, 2);
    line.Fixed(o.cy, 2);
    // The centre is duplicated because the arc takes one pair and the lineto after it takes the
    // other, which closes the wedge through the centre.
    line.Text("2 copy ");
    line.Fixed(o.a, 2);
    line.Fixed(o.b, 2);
    line.Int(int32(e));
    line.Int(int32(f));
    line.Text(forward ? "arcFill" : "arcnFill");
    line.Text(kPSLineEnd);
    return;
  } else if (pattern) {
    // A patterned frame is clipped to a ring between the half axes plus and minus halfW: a rect
    // 100 wide with a pen of 4 has a = 48, so the ring lies between 46 and 50.
    PSWriteF("%.;gsave %.2{fS}f %.2{fS}f %.2{fS}f %.2{fS}f %ld %ld %.2{fS}f %s%s", &o.cx, &o.cy, &o.a, &o.b, e, f,
             &halfW, forward ? "false arcStrokeClip" : "true arcStrokeClip", kPSLineEnd);
  } else {
    PSLineText line;
    for (const float x : {o.cx, o.cy, o.a, o.b}) line.Fixed(x, 2);
    line.Int(int32(e));
    line.Int(int32(f));
    line.Text(forward ? "arcStroke" : "arcnStroke");
    line.Text(kPSLineEnd);
    return;
  }
  // Only the two patterned cases get here; both opened a gsave, which the grestore below closes
  // together with the clip.
  PSWriteF("%ld %ld %ld %ld %s fillpat%s", long(r->left), long(r->top), long(r->right), long(r->bottom),
           psPatternOperands, kPSLineEnd);
  PSWriteF("grestore%s", kPSLineEnd);
}

void PSFrameArc(const Rect *r, int32 startAngle, int32 arcAngle) { PSArc(r, startAngle, arcAngle, 0); }
void PSPaintArc(const Rect *r, int32 startAngle, int32 arcAngle) { PSArc(r, startAngle, arcAngle, 1); }

void PSGrayOutRect(const Rect *r, DColor colour) {
  PSWriteF("%%GrayOutRect%s", kPSLineEnd);
  SavedPen saved{};
  DSaveCurPen(&saved);
  PenState state{};
  state.foreColor = colour;
  // The mask limits the change to the two colours, so the zeroed rest of the state does not touch
  // the pen.
  state.backColor = 0;
  (void)DSetPenState(kGrayOutPen, kPenFore | kPenBack, &state);
  DSelectPen(kGrayOutPen, 0xFFFFFF, 0x000000);
  DPaintRect(r);
  DRestoreCurPen(&saved);
}
