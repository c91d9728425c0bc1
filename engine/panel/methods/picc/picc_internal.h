// Steps the picture procedures and their drawing routines share: the
// shape calls with their arguments spelled out, colours, pens, small
// geometry and the common answers to messages 2 and 7.
#pragma once

#include "panel/methods/picc/picc.h"
#include "zr/control_shapes.h"
#include "zr/window_port.h"

namespace picc {

constexpr DColor kBlack = 0, kWhite = 0xFFFFFF;
// Shape flags the routines pass.
constexpr uInt32 kRaisedPlainBW = kPiccPlainBW | kPiccRaised;     // 0x4200
constexpr uInt32 kSunkenBothPorts = kPiccSunkenBW | kPiccSunken;  // 0x1100
constexpr uInt32 kRaisedBothPorts = kPiccRaisedBW | kPiccRaised;  // 0x2200
// System colours the pictures name.
constexpr int32 kSysColorHilite = 4, kSysColorShadow = 5, kSysColorMark = 6, kSysColorTreeSign = 12, kSysColorFace = 22;

inline bool Set(DColor colour) { return colour != kDTransparent; }
inline DColor SystemColour(int32 n) { return kDTransparent + DColor(n); }

// The port is black and white.
bool BW();
// The colour bit for colour ports or its black-and-white partner (the bit
// << 4) as the port asks.
uInt32 PortBit(uInt32 w, uInt32 colourBit);

// The light and dark colours of a colour (DGetHilites, 0.5 and 0.5).
DColor Light(DColor colour);
DColor Dark(DColor colour);

// The normal pen in the colour on every port.
void Pen(DColor colour);

// A rect from 32-bit sides, each held to the 16-bit range.
Rect Sides(int32 top, int32 left, int32 bottom, int32 right);
Rect Inset(const Rect &rect, int32 by);
int32 Width(const Rect &rect);
int32 Height(const Rect &rect);
// atan(width / height) in whole degrees, truncated; 45 without height.
int32 LightAngle(const Rect &rect);

// A line with both end pixels, in the current pen.
void Line(int32 v0, int32 h0, int32 v1, int32 h1);
void Pixel(int32 v, int32 h);
// The closed polygon through the n points, painted or outlined in the
// current pen.
void PaintPolygon(const Point *points, int32 n);
void FramePolygon(const Point *points, int32 n);

// The shape calls of the drawing manager.
void ShapeRect(const Rect &rect, DColor edge, DColor fill, uInt32 flags, int32 bevel, uInt32 groove);
void ShapeRectFrame(const Rect &rect, DColor edge, DColor fill, uInt32 flags, int32 width);
void ShapeOval(const Rect &rect, DColor edge, DColor fill, uInt32 flags, int32 bevel);
void ShapeOvalFrame(const Rect &rect, DColor edge, DColor fill, uInt32 flags, int32 width);

// True, after the debug message, for an empty rect.
bool Refused(const Rect *rect, const char *message);

// While it lives, the port's clip is narrowed to the picture's rect: a
// picture never paints outside its rect, however its shape calls fare in
// rects too small or too narrow for them.
class ClipToPicture {
 public:
  explicit ClipToPicture(const Rect *rect);
  ~ClipToPicture();
  ClipToPicture(const ClipToPicture &) = delete;
  ClipToPicture &operator=(const ClipToPicture &) = delete;

 private:
  WClipState saved_{};
  bool limited_ = false;
};

// Message 7 for a rectangular picture that paints all of its rect when
// both colours are set.
int32 Covers(PiccMsgRec *rec);
// Flat shapes hit in their whole rect; others in the ring between the rect
// and the rect shrunk by `inset` (ShapeInsetClamp).
bool RingHit(const Rect *rect, int32 point, bool flat, int32 inset);

}  // namespace picc
