// The procedures of the classic control parts: each passes its rect,
// colours and param fields to one drawing routine, hit-tests its own shape
// and hands every other message to a default procedure.
#include "panel/methods/picc/picc_internal.h"
#include "zr/draw.h"

using namespace picc;

namespace {
// Answers panel messages for buttons, switches, sliders, LEDs and glyphs by unpacking the param
// word into arguments for a drawing routine. A draw message goes through Dispatch, which gathers
// rect, colours and param word into a Part, clips to the picture and runs the procedure's lambda.
// The knob and refnum procedures answer hits before they reach Dispatch; other hits and the
// remaining messages end in the rectangular or oval default. Nothing is kept here between
// messages: answers travel back in the record.
constexpr int32 kRefnumRingInset = 5;
// PiccLampLED passes this as a constant, so the param word has no influence on its glint.
constexpr uInt32 kLampLit = 0x400;

// The rect is borrowed from the message record and may be null. Lambdas run by Dispatch get a
// non-null one, but code that builds its own Part, such as the hit branch of PiccRefnum, has to
// check.
struct Part {
  const Rect *rect;
  DColor c1, c2;
  uInt32 w;
};

Part PartOf(const int32 *data, PiccMsgRec *rec) {
  return Part{PiccRect(rec), PiccFore(rec), PiccBack(rec), PiccParam(data)};
}

int32 Answer(PiccMsgRec *rec, bool hit) {
  rec->answer = hit ? 1 : 0;
  return 0;
}

// One bit of the mask is enough, so a word naming just up or just down still selects the up-down
// routine.
bool Vertical(uInt32 w) { return (w & kPiccVertical) != 0; }

// The common frame of a part procedure: draw through the routine (when
// there is a rect), answer 7 as covering when asked, defer the rest.
template <typename Draw>
int32 Dispatch(int32 message, int32 *data, PiccMsgRec *rec, bool covers, bool oval, Draw draw) {
  if (message == kPiccDraw) {
    const Part p = PartOf(data, rec);
    if (!p.rect) return 0;
    // The clip has to be a named local: a temporary would be destroyed before the drawing routine
    // ran.
    const ClipToPicture clip(p.rect);
    draw(p);
    return 0;
  }
  // Parts that do not claim to cover fall through to the default's shape answer, which for ovals
  // depends on both colours being set.
  if (covers && message == kPiccShape) return Covers(rec);
  return oval ? DefPiccOval(message, data, rec) : DefPiccRect(message, data, rec);
}
}  // namespace

int32 PiccKnob(int32 message, int32 *data, PiccMsgRec *rec) {
  // A null rect counts as a miss, and the test comes first so that the oval test is not reached
  // without a rect.
  if (message == kPiccHit) return Answer(rec, PiccRect(rec) && PiccPtInOval(rec->point, PiccRect(rec)));
  return Dispatch(message, data, rec, false, true, [](const Part &p) { DrawKnob(p.rect, p.c1, p.c2); });
}

int32 PiccArrowBox(int32 message, int32 *data, PiccMsgRec *rec) {
  return Dispatch(message, data, rec, true, false, [](const Part &p) {
    DrawArrowRect(p.rect, p.c1, p.c2, p.w & kPiccShapeFlags, p.w & kPiccDirectionMask);
  });
}

int32 PiccCheckBox(int32 message, int32 *data, PiccMsgRec *rec) {
  return Dispatch(message, data, rec, true, false,
                  [](const Part &p) { DrawCheckBox(p.rect, p.c1, p.c2, p.w & kPiccShapeFlags); });
}

int32 PiccSwitch(int32 message, int32 *data, PiccMsgRec *rec) {
  return Dispatch(message, data, rec, true, false, [](const Part &p) {
    if (Vertical(p.w))
      DrawUDSwitch(p.rect, p.c1, p.c2, p.w & kPiccDirectionMask);
    else
      DrawLRSwitch(p.rect, p.c1, p.c2, p.w & kPiccDirectionMask);
  });
}

int32 PiccToggle(int32 message, int32 *data, PiccMsgRec *rec) {
  return Dispatch(message, data, rec, false, false,
                  [](const Part &p) { DrawToggle(p.rect, p.c1, p.c2, p.w & kPiccDirectionMask); });
}

int32 PiccSquarePush(int32 message, int32 *data, PiccMsgRec *rec) {
  // Depth and side stay at their bit positions, unshifted, because the push routines compare them
  // with values such as 0x300 and 0x2000.
  return Dispatch(message, data, rec, false, false,
                  [](const Part &p) { DrawSquarePush(p.rect, p.c1, p.c2, p.w & 0xF00, p.w & 0xF000); });
}

int32 PiccRoundPush(int32 message, int32 *data, PiccMsgRec *rec) {
  return Dispatch(message, data, rec, false, false,
                  [](const Part &p) { DrawRoundPush(p.rect, p.c1, p.c2, p.w & 0xF00, p.w & 0xF000); });
}

int32 PiccSlider(int32 message, int32 *data, PiccMsgRec *rec) {
  return Dispatch(message, data, rec, false, false, [](const Part &p) {
    if (Vertical(p.w))
      DrawUDSlider(p.rect, p.c1, p.c2, p.w & kPiccDirectionMask, p.w & 0xF000);
    else
      DrawLRSlider(p.rect, p.c1, p.c2, p.w & kPiccDirectionMask, p.w & 0xF000);
  });
}

int32 PiccLEDButton(int32 message, int32 *data, PiccMsgRec *rec) {
  return Dispatch(message, data, rec, true, false,
                  [](const Part &p) { DrawLEDButt(p.rect, p.c1, p.c2, p.w & kPiccShapeFlags); });
}

int32 PiccRoundLED(int32 message, int32 *data, PiccMsgRec *rec) {
  return Dispatch(message, data, rec, false, true,
                  [](const Part &p) { DrawRoundLED(p.rect, p.c1, p.c2, p.w & kPiccShapeFlags); });
}

int32 PiccSquareLED(int32 message, int32 *data, PiccMsgRec *rec) {
  return Dispatch(message, data, rec, true, false,
                  [](const Part &p) { DrawSquareLED(p.rect, p.c1, p.c2, p.w & kPiccShapeFlags); });
}

int32 PiccLampLED(int32 message, int32 *data, PiccMsgRec *rec) {
  return Dispatch(message, data, rec, false, true, [](const Part &p) {
    if (DEmptyRect(p.rect)) return;
    // Colour 1 serves as both edge and fill where colours are available; on a black-and-white port
    // colour 2 fills, which keeps the edge distinct. The glint goes on afterwards, or the oval
    // would cover it.
    ShapeOval(*p.rect, p.c1, BW() ? p.c2 : p.c1, kPiccPlainBW | kPiccRaised, 1);
    DrawLEDGlint(p.rect, p.c2, kLampLit);
  });
}

int32 PiccRefnum(int32 message, int32 *data, PiccMsgRec *rec) {
  if (message == kPiccHit) {
    const Part p = PartOf(data, rec);
    // With one of these bits the whole rect is sensitive; otherwise only the ring is, and a click
    // in the middle misses. The mask is wider than the 0xC00 used for drawing, so the two choices
    // are separate.
    if (PortBit(p.w, 0xE00)) return Answer(rec, p.rect && DPtInRect(PointOfPacked(rec->point), p.rect));
    return Answer(rec, RingHit(p.rect, rec->point, false, kRefnumRingInset));
  }
  return Dispatch(message, data, rec, false, false, [](const Part &p) {
    if (PortBit(p.w, 0xC00))
      DrawDocument(p.rect, p.c1, p.c2, p.w & kPiccShapeFlags);
    else
      DrawRefNum(p.rect, p.c1, p.c2, p.w & kPiccShapeFlags, false);
  });
}

int32 PiccPathGlyph(int32 message, int32 *data, PiccMsgRec *rec) {
  return Dispatch(message, data, rec, false, false,
                  [](const Part &p) { DrawPathGlyph(p.rect, p.c1, p.c2, p.w & kPiccShapeFlags); });
}

int32 PiccTagGlyph(int32 message, int32 *data, PiccMsgRec *rec) {
  return Dispatch(message, data, rec, false, false,
                  [](const Part &p) { DrawTagGlyph(p.rect, p.c1, p.c2, p.w & 0xF0FF1F); });
}

int32 PiccClassGlyph(int32 message, int32 *data, PiccMsgRec *rec) {
  return Dispatch(message, data, rec, false, false, [](const Part &p) { DrawClassGlyph(p.rect, p.c1); });
}
