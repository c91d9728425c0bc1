// The drawing manager: drawing tables and their entry points.
#pragma once

#include "zr/events.h"
#include "zr/files.h"
#include "zr/geometry.h"
#include "zr/images.h"
#include "zr/resources.h"
#include "zr/text.h"
#include "zr/types.h"

// Points a window image's entry at the window it draws for.
void IPointWindowImage(ImageID image, WindHandle window);

// A window of this exact style draws for a printer.
constexpr int32 kWStylePrintingWindow = 0x4000;

// The engine's palette (an HPALETTE of the platform's drawing layer): 0
// until the colour tables are set; the window system's end deletes it.
extern uintptr_t gDefaultWinPalette;

// The drawing operations and the state of the port that uses them; one
// record per kind of port (screen and pixmap, PostScript printer,
// refusing). Every slot holds a function; one whose drawing is not built
// yet says so once and draws nothing.
enum : int32 {
  kDrawDepth = 0,               // int32 (void)
  kDrawIsBW = 1,                // int32 (void)
  kDrawIsPixelPort = 2,         // int32 (void)
  kDrawSelectNormPen = 3,       // void (DColor colour, DColor bwColour)
  kDrawSelectPen = 4,           // void (int32 pen, DColor fore, DColor back)
  kDrawGetPenPos = 5,           // void (int32 *packedPoint)
  kDrawSetPixel = 6,            // void (int32 h, int32 v)
  kDrawMove = 7,                // void (int32 dh, int32 dv)
  kDrawMoveTo = 8,              // void (int32 h, int32 v)
  kDrawLine = 9,                // void (int32 dh, int32 dv)
  kDrawLineTo = 10,             // void (int32 h, int32 v)
  kDrawMHLine = 11,             // void (int32 dh, int32 dv, int32 verticalFirst)
  kDrawMHLineTo = 12,           // void (int32 h, int32 v, int32 verticalFirst)
  kDrawPolyLine = 13,           // void (const Point *points, int32 n)
  kDrawPaintPoly = 14,          // void (const Point *points, int32 n, int32 flag)
  kDrawFrameRect = 15,          // void (const Rect *)
  kDrawPaintRect = 16,          // void (const Rect *)
  kDrawFrameRoundRect = 17,     // void (const Rect *, int32 ovalWidth, int32 ovalHeight)
  kDrawPaintRoundRect = 18,     // the same
  kDrawFrameOval = 19,          // void (const Rect *)
  kDrawPaintOval = 20,          // void (const Rect *)
  kDrawFrameArc = 21,           // void (const Rect *, int32 startAngle, int32 arcAngle)
  kDrawPaintArc = 22,           // the same
  kDrawGrayOutRect = 23,        // void (const Rect *, DColor)
  kDrawSetClip = 24,            // void (const Rect *)
  kDrawGetClip = 25,            // void (Rect *out)
  kDrawDrawImage = 26,          // int32 (image, source, dest, fore, back, bwFore, bwBack, mask)
  kDrawDrawBits = 27,           // void (const void *bits, const void *colourTable, const void *pixels)
  kDrawTextBox = 28,            // void (rect, mode, bytes, length, font, text, background, bwText, bwBackground)
  kDrawTextDraw = 29,           // void (TextRecHandle)
  kDrawSetResolution = 30,      // MgErr (int32 v, int32 h)
  kDrawRestoreResolution = 31,  // void (void)
  kDrawHiliteRect = 32,         // void (const Rect *, uInt32, uInt32, uInt32, uInt32)
  kDrawScrollRect = 33,         // void (const Rect *, int32 dh, int32 dv, int32 invalidate, DColor, DColor)
  kDrawFlush = 34,              // void (void)
  kDrawSetDrawable = 35,        // void (ImageID): attaches the table to a port
  kDrawGetDrawableRect = 36,    // int32 (Rect *out): 1 when out was set
  kDrawSetOrigin = 37,          // void (int32 packedPoint)
  kDrawSlotCount = 38,
};

struct DrawFuncTable {
  void *slots[kDrawSlotCount];
  ImageID drawable;  // the image the table draws into
  Point penPos;      // PostScript: the pen position
  Rect psClip;       // PostScript: the clip rectangle last written to the output
  Rect clipRect;     // PostScript: the clip rectangle asked for
};
static_assert(__builtin_offsetof(DrawFuncTable, drawable) == 152 && __builtin_offsetof(DrawFuncTable, penPos) == 156 &&
              __builtin_offsetof(DrawFuncTable, psClip) == 160 && __builtin_offsetof(DrawFuncTable, clipRect) == 168 &&
              sizeof(DrawFuncTable) == 176);

// Chooses the table by the image: no image, or a window that is neither
// visible nor of style 0x4000, the refusing table; a PostScript printer
// port the PostScript table; anything else the screen table. Then calls
// the chosen table's attach slot with the image.
void DSetDrawFuncTable(ImageID image);
// The table chosen last (NULL before the first choice).
DrawFuncTable *DCurrentDrawFuncTable(void);
// Makes a table current as it is, its drawable untouched: a foreign
// device context is drawn through the screen table, and the table it
// replaced is put back afterwards.
void DSelectDrawFuncTable(DrawFuncTable *table);
DrawFuncTable *DScreenDrawFuncTable(void);
// Stores the image as the current table's drawable.
void DSetDrawable(ImageID image);
// The drawable's rectangle when it is an image other than a window: 1;
// otherwise a warning and 0, out untouched.
int32 DGetDrawableRect(Rect *out);

// The drawing entry points: each calls its slot of the current table (a
// warning and nothing when no port chose one yet). Colours are DColor;
// rects and points are in engine coordinates; a packed point holds v in
// its low half and h in its high half.
ZR_EXPORT int32 DGetDepth(void);
ZR_EXPORT int32 DIsBW(void);
ZR_EXPORT int32 DIsPixelPort(void);
// The normal pen in the colour (bwColour on black-and-white ports).
ZR_EXPORT void DSelectNormPen(uInt32 colour, uInt32 bwColour);
ZR_EXPORT void DSelectPen(int32 pen, uInt32 fore, uInt32 back);
ZR_EXPORT void DGetPenPos(int32 *packedPoint);
ZR_EXPORT void DSetPixel(int32 h, int32 v);
ZR_EXPORT void DMove(int32 dh, int32 dv);
ZR_EXPORT void DMoveTo(int32 h, int32 v);
ZR_EXPORT void DLine(int32 dh, int32 dv);
// A line from the pen position to the point, both end pixels included.
ZR_EXPORT void DLineTo(int32 h, int32 v);
ZR_EXPORT void DMHLine(int32 dh, int32 dv, int32 verticalFirst);
ZR_EXPORT void DMHLineTo(int32 h, int32 v, int32 verticalFirst);
// n segments through points[0..n]; the polygon points[0..n].
ZR_EXPORT void DPolyLine(const Point *points, int32 n);
ZR_EXPORT void DPaintPoly(const Point *points, int32 n, int32 flag);
ZR_EXPORT void DFrameRect(const Rect *rect);
ZR_EXPORT void DPaintRect(const Rect *rect);
// Each rects[k] painted as DSelectNormPen(colours[k], colours[k]) and
// DPaintRect would paint it, in order, the last colour left selected; on
// the screen in one call.
ZR_EXPORT void DPaintRectsInColours(const Rect *rects, const DColor *colours, int32 count);
ZR_EXPORT void DFrameRoundRect(const Rect *rect, int32 ovalWidth, int32 ovalHeight);
ZR_EXPORT void DPaintRoundRect(const Rect *rect, int32 ovalWidth, int32 ovalHeight);
ZR_EXPORT void DFrameOval(const Rect *rect);
ZR_EXPORT void DPaintOval(const Rect *rect);
ZR_EXPORT void DFrameArc(const Rect *rect, int32 startAngle, int32 arcAngle);
ZR_EXPORT void DPaintArc(const Rect *rect, int32 startAngle, int32 arcAngle);
ZR_EXPORT void DGrayOutRect(const Rect *rect, uInt32 colour);
// Draws the source rect of the image (null: all of it) into dest; bwFore
// and bwBack stand for fore and back on black-and-white ports. 0 before
// any port chose a table; fore, drawing nothing, when fore and back are
// both transparent. A bad image is fatal.
ZR_EXPORT int32 IDraw(ImageID image, const Rect *source, const Rect *dest, uInt32 fore, uInt32 back, uInt32 bwFore,
                      uInt32 bwBack);
ZR_EXPORT int32 IDrawMasked(ImageID image, const Rect *source, const Rect *dest, uInt32 fore, uInt32 back,
                            uInt32 bwFore, uInt32 bwBack, ImageID mask);
ZR_EXPORT void DDrawBitsEntry(const void *bits, const void *colourTable, const void *pixels);
// Text in a box (bytes of the font, colours for colour and black-and-white
// ports): clears the text status word, then draws unless the rect is
// empty. A text record drawn whole.
ZR_EXPORT void TBox(const Rect *rect, uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font, uInt32 text,
                    uInt32 background, uInt32 bwText, uInt32 bwBackground);
ZR_EXPORT void TDraw(UHandle textRecord);
// The drawing resolution in dots per inch, kept as the current pair and
// the one it replaced (both 0 at start) and handed to the current table;
// a picture being recorded records each setting and restoring.
// DSetResolution: 1 for a zero argument (nothing changes), else what the
// table answers. DGetResolution: which 0 the current pair, 1 the previous,
// 2 the screen's 72 x 72, 3 the printer's; other values leave the outputs.
// DRestoreResolution answers the current pair, then makes the previous one
// current: 1, changing nothing, while the previous pair holds a 0.
ZR_EXPORT MgErr DSetResolution(int32 v, int32 h);
ZR_EXPORT void DGetResolution(int32 *h, int32 *v, int32 which);
ZR_EXPORT MgErr DRestoreResolution(int32 *h, int32 *v);
ZR_EXPORT void DHiliteRect(const Rect *rect, uInt32 a, uInt32 b, uInt32 c, uInt32 d);
ZR_EXPORT void DScrollRect(const Rect *rect, int32 dh, int32 dv, int32 invalidate, uInt32 fillColour,
                           uInt32 bwFillColour);
ZR_EXPORT void DFlush(void);
// Inverts the pixels of the rect (the further words are those of
// DHiliteRect, unused on the screen).
ZR_EXPORT void DInvertRect(const Rect *rect, uInt32 a, uInt32 b, uInt32 c, uInt32 d);
// Stamps the 5 x 5 pattern at each of the n points: byte i is the column
// at horizontal offset i - 2, its bits 0x80 to 0x08 the rows at vertical
// offsets -2 to +2. Both pattern and extra are needed; the pen position
// ends at the last point.
ZR_EXPORT void DPolyPattern(const uInt8 *pattern, int32 n, const Point *points, const void *extra);
// Fades the rect toward the colour: each channel keeps `keep` of itself.
ZR_EXPORT void DFadeRect(const Rect *rect, uInt32 colour, float keep);
// Draws the image over the rect, 0 opaque to 1 invisible.
ZR_EXPORT void IDrawBlended(const Rect *rect, ImageID image, double transparency);
// Paints the rect in fillColour (when wider and higher than one pixel),
// then frames it in frameColour.
ZR_EXPORT void DFrameFillRect(const Rect *rect, uInt32 frameColour, uInt32 fillColour);
ZR_EXPORT int32 DIsPrinting(void);
ZR_EXPORT int32 DIsRecordingPicture(void);
// Black and white only; taken only by ports deeper than one bit.
ZR_EXPORT void DSetBW(int32 bw);

// The screen table's queries: the port image's depth, its black and white
// flag, and whether it is a pixel port (a window, unless it draws for a
// printer, or an off-screen pixmap). Fatal without a port image (or,
// for HostIsBW, without a current window).
int32 HostDepth(void);
int32 HostIsBW(void);
int32 HostIsPixelPort(void);

// The PostScript table's queries and attach; they expect the table to be
// attached to a PostScript printer port.
int32 PSGetDepth(void);
int32 PSIsBW(void);
int32 PSIsPixelPort(void);
void PSGetPenPos(int32 *packedPoint);
void PSSetClip(const Rect *rect);
void PSGetClip(Rect *out);
void PSAttachPort(ImageID image);
int32 PSGetPortRect(Rect *out);
// The pen whose attributes were written to the PostScript output last: the
// pen module's current pen, which PostScript pen selection shares; 0 after
// an attach, so that the next pen selection writes every attribute.
extern int32 &PSLastPen;
