// The two default picture procedures. Every other procedure handles the
// messages that concern its own shape and hands the rest, with the same
// arguments, to one of these: a 32 x 32 rectangle (or oval) that draws as
// a crossed box, hit-tests as its rect and keeps no data of its own.
#include "panel/methods/picc/picc.h"
#include "zr/debug.h"
#include "zr/draw.h"

namespace {
constexpr int16 kNaturalSide = 32;
constexpr int16 kSmallestSide = 5;
constexpr DColor kStrokeWhite = 0xFFFFFF;

// Transparent colours become black fill and white strokes, written back
// into the record: what an image shows whose procedure draws nothing.
void SubstituteColours(PiccMsgRec *rec) {
  if (PiccBack(rec) == kDTransparent) rec->paramB = 0;
  if (PiccFore(rec) == kDTransparent) rec->paramA = int32(kStrokeWhite);
}

void DrawDiagonals(const Rect &r) {
  DMoveTo(r.left, r.top);
  DLineTo(r.right - 1, r.bottom - 1);
  DMoveTo(r.left, r.bottom - 1);
  DLineTo(r.right - 1, r.top);
}

void DrawCrossed(PiccMsgRec *rec, bool oval) {
  SubstituteColours(rec);
  const Rect *rect = PiccRect(rec);
  if (!rect || DEmptyRect(rect)) return;
  DSelectNormPen(PiccBack(rec), PiccBack(rec));
  oval ? DPaintOval(rect) : DPaintRect(rect);
  DSelectNormPen(PiccFore(rec), PiccFore(rec));
  oval ? DFrameOval(rect) : DFrameRect(rect);
  DrawDiagonals(*rect);
}

bool BothColoursSet(const PiccMsgRec *rec) { return PiccFore(rec) != kDTransparent && PiccBack(rec) != kDTransparent; }

int32 DefaultProc(int32 message, int32 *data, PiccMsgRec *rec, bool oval) {
  switch (message) {
    case kPiccInit:
    case kPiccMoved: return 0;
    case kPiccDraw: DrawCrossed(rec, oval); return 0;
    case kPiccHit: {
      const Rect *rect = PiccRect(rec);
      if (!rect)
        rec->answer = 0;
      else
        rec->answer = oval ? PiccPtInOval(rec->point, rect) : DPtInRect(PointOfPacked(rec->point), rect) != 0;
      return 0;
    }
    case kPiccNaturalRect:
      if (Rect *rect = PiccRect(rec)) *rect = Rect{0, 0, kNaturalSide, kNaturalSide};
      return 0;
    case kPiccShape:
      rec->answer2 = oval ? 1 : 0;
      rec->answer = oval && BothColoursSet(rec) ? 1 : 0;
      return 0;
    case kPiccOwnData:
    case kPiccSmoothed:
    case kPiccSubstitute: rec->answer = 0; return 0;
    case kPiccSmallest: rec->point2 = PackedPoint(Point{kSmallestSide, kSmallestSide}); return 0;
    case kPiccStyle: rec->answer = kPiccClassic; return 0;
    case kPiccFillColor: rec->answer = rec->paramB; return 0;
    default:
      if (!data) return 0;
      DWarn("%s", oval ? "Unknown 'what' in DefPiccOval" : "Unknown 'what' in DefPiccRect");
      return 1;
  }
}
}  // namespace

int32 DefPiccRect(int32 message, int32 *data, PiccMsgRec *rec) { return DefaultProc(message, data, rec, false); }

int32 DefPiccOval(int32 message, int32 *data, PiccMsgRec *rec) { return DefaultProc(message, data, rec, true); }
