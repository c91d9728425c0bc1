// Procedural pictures: the control parts a front panel draws with code
// instead of stored bitmaps. Each is an image of kind 10 whose entry holds
// a picture procedure and 12 bytes of picture data; the image manager
// calls the procedure with a message code and a message record whenever it
// draws, hit-tests, measures or describes the image.
//
// The 680 built-in (procedure, param) pairs of kPiccTable become control
// images 9 to 688 at start-up. Procedures keep no state: every message
// recomputes the drawing from the rect, the two colours and the param.
// Main thread only, inside the current drawing port.
#pragma once

#include "zr/colors.h"
#include "zr/geometry.h"
#include "zr/images.h"
#include "zr/types.h"

// A picture procedure: (message, the image's picture data, the message
// record) -> 0, or 1 from a default procedure for a message it does not
// know.
typedef ProcImageProc PiccProc;

// The picture data inside the image-table entry, right after the
// procedure: the param word, then two packed points (v low, h high), both
// 0 when the image is made. Only line pictures use the points.
struct PiccData {
  uInt32 param;
  int32 pointA;
  int32 pointB;
};
static_assert(sizeof(PiccData) == 12);

// The message record is the image manager's parameter block. Its words,
// by their meaning to a picture procedure:
//   rect     Rect*: where the image is drawn or tested; the output of 4
//   unused1  the old Rect* of message 5
//   paramA   foreColor, colour 1: edges, frames, strokes (in/out)
//   paramB   backColor, colour 2: fills (in/out)
//   point    the packed point of the hit test
//   answer   the main answer of a query
//   unused6  inValue: the stored version of the VI (messages 10 and 12)
//   answer2  shape: 0 rectangular, 1 oval, 2 line (message 7)
//   point2   sizeV (low half) and sizeH (high half) of message 16
//   pair     endA and endB, the end points of messages 5, 13 and 14
typedef ProcImageParams PiccMsgRec;

// The message codes.
enum : int32 {
  kPiccInit = 0,         // picture data from the rect
  kPiccDraw = 1,         // draw in the current port
  kPiccHit = 2,          // answer 1 when the point is on the picture
  kPiccNaturalRect = 4,  // rect = the natural rect, top-left 0, 0
  kPiccMoved = 5,        // the rect moved or was resized
  kPiccShape = 7,        // shape and whether the colours cover it
  kPiccOwnData = 10,     // answer 1 when the image keeps data of its own
  kPiccLoadData = 12,
  kPiccGetEnds = 13,
  kPiccSetEnds = 14,
  kPiccSmoothed = 15,
  kPiccSmallest = 16,    // the smallest size, in sizeV and sizeH
  kPiccSubstitute = 17,  // a classic image that stands in on black-and-white ports
  kPiccStyle = 18,       // 1 classic, 2 3-D model part, 3 system look
  kPiccFillColor = 20,   // the colour behind the contents, 0: backColor
};

// The answers of message 18.
enum : int32 { kPiccClassic = 1, kPiccModelPart = 2, kPiccSystemLook = 3 };

// Bits of the param word shared by the procedures.
enum : uInt32 {
  kPiccBevelMask = 0xFF,
  kPiccSunken = 0x100,
  kPiccRaised = 0x200,
  kPiccPlain = 0x400,
  kPiccFlat = 0x800,
  kPiccSunkenBW = 0x1000,
  kPiccRaisedBW = 0x2000,
  kPiccPlainBW = 0x4000,
  kPiccFlatBW = 0x8000,
  kPiccDirectionMask = 0xF0000,
  kPiccLeft = 0x10000,
  kPiccRight = 0x20000,
  kPiccUp = 0x40000,
  kPiccDown = 0x80000,
  kPiccHorizontal = 0x30000,
  kPiccVertical = 0xC0000,
  kPiccBlackFrame = 0x100000,
  kPiccGradient = 0x200000,
  kPiccDarkLineMore = 0x400000,
  kPiccVariant = 0x800000,
  kPiccShapeFlags = 0xF0FF00,  // what the shape calls take as flags
};

// The message record's fields, read and written as a procedure sees them.
inline Rect *PiccRect(PiccMsgRec *rec) { return reinterpret_cast<Rect *>(rec->rect); }
inline DColor PiccFore(const PiccMsgRec *rec) { return DColor(rec->paramA); }
inline DColor PiccBack(const PiccMsgRec *rec) { return DColor(rec->paramB); }
inline uInt32 PiccParam(const int32 *data) { return data ? reinterpret_cast<const PiccData *>(data)->param : 0; }

// The default rectangular and oval procedures every other one falls back
// to. An unknown message, with picture data, is reported and answers 1.
int32 DefPiccRect(int32 message, int32 *data, PiccMsgRec *rec);
int32 DefPiccOval(int32 message, int32 *data, PiccMsgRec *rec);

// The built-in table: entry i gives control image 9 + i.
struct PiccTableEntry {
  PiccProc proc;
  uInt32 param;
};
constexpr int32 kPiccTableSize = 680;
constexpr int32 kPiccFirstImageIndex = 9;
extern const PiccTableEntry kPiccTable[kPiccTableSize];

// ---- Helpers shared by the procedures -------------------------------------

// right -= dh and bottom -= dv, each kept at least one past left and top.
void PiccShrinkRect(Rect *rect, int32 dh, int32 dv);
// The packed point in the oval inscribed in the rect (right and bottom
// exclusive). A rect one pixel high or wide holds every point of itself.
bool PiccPtInOval(int32 point, const Rect *rect);
// The packed point inside or on an edge of the convex polygon through the
// n points (closed back to the first).
bool PiccPtInPoly(int32 point, int32 n, const Point *points);
// The normal pen in the colour halfway to white (lighter) or to black;
// black on black-and-white ports; transparent stays transparent.
void PiccHalfTonePen(DColor colour, bool lighter);
// The half-tone colour PiccHalfTonePen selects.
DColor PiccHalfTone(DColor colour, bool lighter);

// Lightness gradients. A strip gradient runs up from the bottom edge
// (kPiccVertical) or right from the left edge (kPiccHorizontal) in strips
// of extent >> shift pixels; any other direction or an extent of 0 draws
// nothing.
void PiccGradientStrip(const Rect *rect, DColor colourA, DColor colourB, uInt32 direction, int32 shift);
// Two strip gradients, A to Mid and Mid to B, side by side (kPiccVertical)
// or the lower half under the upper one (kPiccHorizontal).
void PiccGradientBox(const Rect *rect, DColor colourA, DColor colourMid, DColor colourB, uInt32 direction, int32 steps);
// The shaded face of a gradient box in the colour: nothing on
// black-and-white ports or for a transparent colour.
void PiccGradientRect(const Rect *rect, DColor colour, uInt32 direction);
// A new pattern pen in the two palette colours for a run between them,
// its density chosen by how far each is from its exact colour: the caller
// selects it and gives it back with DDestroyPen. 0 when no pen can be had.
int32 PiccDitherPen(DColor paletteColour1, DColor colour1, DColor paletteColour2, DColor colour2);
// One run of a gradient on a port of 8 bits or fewer: the half nearer the
// gradient's start solid, the other half dithered toward the next strip.
void PiccDitherStep(const Rect *run, DColor palette, DColor exact, DColor nextPalette, DColor nextExact,
                    uInt32 direction);
// A well sunk into the rect inset by 2, its lower-right half lit in steps.
void PiccSunkenWell(const Rect *rect);
// A chiseled line from a to b, 2 to 6 pixels wide, in shades of the colour.
void PiccChiselLine(Point a, Point b, int32 width, DColor colour);

// The three points {v, h} of a right triangle filling the rect, its right
// angle at the bottom-left (kPiccLeft), top-right (kPiccRight), top-left
// (kPiccUp) or bottom-right corner (otherwise): 1, or 0 for an empty rect.
int32 MakeRightTri(const Rect *rect, uInt32 direction, Point points[3]);

// ---- The procedures -------------------------------------------------------

#define ZR_PICC_PROC(name) int32 name(int32 message, int32 *data, PiccMsgRec *rec);
// Bevelled shapes, frames and small pictures of the classic look.
#define ZR_PICC_CLASSIC_PROCS(X)                                                                                       \
  X(PiccBevelRect)                                                                                                     \
  X(PiccBevelOval)                                                                                                     \
  X(PiccBevelFrame) X(PiccOvalFrame) X(PiccWideFrame) X(PiccWideOvalFrame) X(PiccHalfOval) X(PiccRoundRect)            \
      X(PiccOblong) X(PiccTriangle) X(PiccRightTriangle) X(PiccPlainFrame) X(PiccRefnumOutline) X(PiccPatternFrame)    \
          X(PiccGrooveEnd) X(PiccDiamond) X(PiccTab) X(PiccTabBevel) X(PiccTabAlt) X(PiccAppColorFill)                 \
              X(PiccAppColorBevel) X(PiccBlank) X(PiccKnob) X(PiccArrowBox) X(PiccCheckBox) X(PiccSwitch)              \
                  X(PiccToggle) X(PiccSquarePush) X(PiccRoundPush) X(PiccSlider) X(PiccLEDButton) X(PiccRoundLED)      \
                      X(PiccSquareLED) X(PiccLampLED) X(PiccRefnum) X(PiccPathGlyph) X(PiccTagGlyph) X(PiccClassGlyph) \
                          X(PiccGlyphButton) X(PiccSizedImage) X(PiccRingIndicator) X(PiccTreeExpander)                \
                              X(PiccTreeArrow) X(PiccSysColorFill)
// Process symbols, system-look and 3-D model parts and lines: they draw
// nothing yet and answer every other message as DefPiccRect.
#define ZR_PICC_PENDING_PROCS(X)                                                                                      \
  X(PiccLine)                                                                                                         \
  X(PiccSysButton)                                                                                                    \
  X(PiccSysSunkenBox) X(PiccSysRadio) X(PiccSysCheckBox) X(PiccSysWell) X(PiccSysField) X(PiccSysEtchedBox)           \
      X(PiccValve) X(PiccValveAlt) X(PiccTee) X(PiccElbow) X(PiccPipe) X(PiccPump) X(PiccMotor) X(PiccBar)            \
          X(PiccFlatTriangle) X(PiccFunnel) X(PiccStem) X(PiccHopper) X(PiccOpenTank) X(PiccWaveCircle) X(PiccBottle) \
              X(PiccDrum) X(PiccCrossCircle) X(PiccBowtie) X(PiccTaper) X(PiccStepLine) X(PiccSysArrowBox)            \
                  X(PiccSysFlatFace) X(PiccSysStateBox) X(PiccSysShadedFace) X(PiccModelGlyphButton)                  \
                      X(PiccFolderButton) X(PiccModel) X(PiccModelFramedSlider) X(PiccModelSlider) X(PiccSysTab)      \
                          X(PiccSysTabBevel) X(PiccModelTab) X(PiccModelFrame) X(PiccSysTabAlt) X(PiccModelIncDec)    \
                              X(PiccModelShadowBox) X(PiccTwoLayerImage) X(PiccSysArrowButton) X(PiccSysScrollTrack)  \
                                  X(PiccSysScrollThumb) X(PiccSysSplitBar) X(PiccSysLine) X(PiccSysSliderTrack)       \
                                      X(PiccSysSliderTrackAlt) X(PiccSysScrollArrow) X(PiccSysBarA) X(PiccSysBarB)    \
                                          X(PiccSysBevelBox) X(PiccCalendarButton) X(PiccSysCheckBoxClassic)
ZR_PICC_CLASSIC_PROCS(ZR_PICC_PROC)
ZR_PICC_PENDING_PROCS(ZR_PICC_PROC)

// ---- The drawing routines of the classic control parts ---------------------
// Each reports "<routine> empty rect" for an empty rect and draws nothing;
// a transparent colour 1 leaves out the strokes drawn in it, a transparent
// colour 2 the fills.

void DrawKnob(const Rect *rect, DColor colour1, DColor colour2);
void DrawArrowRect(const Rect *rect, DColor colour1, DColor colour2, uInt32 flags, uInt32 direction);
void DrawCheckBox(const Rect *rect, DColor colour1, DColor colour2, uInt32 flags);
void DrawUDSwitch(const Rect *rect, DColor colour1, DColor colour2, uInt32 direction);
void DrawLRSwitch(const Rect *rect, DColor colour1, DColor colour2, uInt32 direction);
void DrawToggle(const Rect *rect, DColor colour1, DColor colour2, uInt32 direction);
void DrawSquarePush(const Rect *rect, DColor colour1, DColor colour2, uInt32 depth, uInt32 side);
void DrawRoundPush(const Rect *rect, DColor colour1, DColor colour2, uInt32 depth, uInt32 side);
void DrawUDSlider(const Rect *rect, DColor colour1, DColor colour2, uInt32 direction, uInt32 side);
void DrawLRSlider(const Rect *rect, DColor colour1, DColor colour2, uInt32 direction, uInt32 side);
void DrawRoundLED(const Rect *rect, DColor colour1, DColor colour2, uInt32 state);
void DrawSquareLED(const Rect *rect, DColor colour1, DColor colour2, uInt32 state);
void DrawLEDButt(const Rect *rect, DColor colour1, DColor colour2, uInt32 state);
// The glint of an LED in the light colour of the colour: a highlight, or
// rays for states with 0x200 or 0x800.
void DrawLEDGlint(const Rect *rect, DColor colour, uInt32 state);
// outline: the second form, every edge in colour 1.
void DrawRefNum(const Rect *rect, DColor colour1, DColor colour2, uInt32 flags, bool outline);
void DrawDocument(const Rect *rect, DColor colour1, DColor colour2, uInt32 flags);
void DrawPathGlyph(const Rect *rect, DColor colour1, DColor colour2, uInt32 flags);
void DrawClassGlyph(const Rect *rect, DColor colour1);
void DrawTagGlyph(const Rect *rect, DColor colour1, DColor colour2, uInt32 flags);
