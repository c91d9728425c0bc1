// What the files of the PostScript drawing table share: the page output
// (every operation writes its text through PSWrite), the clip written
// before each drawing, and the page prolog.
#pragma once

#include "zr/colors.h"
#include "zr/draw.h"
#include "zr/files.h"
#include "zr/fonts.h"
#include "zr/text_record.h"
#include "zr/types.h"

// Every line of PostScript ends with a carriage return alone.
inline constexpr const char *kPSLineEnd = "\r";

// Appends the text to the page file of the table's drawable (held in
// memory and written in blocks). A write that fails sets print error 35
// and drops the rest of the page: nothing more is written to it and it is
// not delivered.
void PSWrite(const char *text);
// Appends length bytes of text to the page file, as PSWrite.
void PSWriteBytes(const char *text, int32 length);
// Writes the page text still held in memory to the page file.
void PSFlushPage(void);
// Formats with the engine's printf and writes the result (at most 2 kB).
void PSWriteF(const char *format, ...);
// Writes the clip asked for when it differs from the one in force.
void PSUpdateClip(void);
// Ends the page's PostScript and delivers it; with continue 1 a new page
// prolog follows at once.
void PSClose(File pageFile, int32 continuePage);
// Writes the header, page matrix and prolog of a page.
void PSWritePrologLines(void);
// Forgets the font last assigned, so the next text assigns its font again.
void PSClearFontCache(void);

// Slot operations of the page.
void PSSetOrigin(int32 packedPoint);
MgErr PSSetResolution(int32 v, int32 h);
void PSRestoreResolution(void);

// Scales a section of the page about the point (h, v), which stays in
// place; the print module calls these around a scaled section.
void PSBeginSectionScale(const float *scale, int32 v, int32 h);
void PSEndSectionScale(void);
// While a section scale is active: *scale multiplied by it and its
// translation in *tx and *ty; otherwise nothing changes.
void PSSectionScaleState(float *scale, float *tx, float *ty);

// Text: the key of a face name (lower case, no blanks; the length
// answered), a string escaped for a PostScript literal (a new AZ pointer
// the caller frees, its length in *length; null without memory), and the
// font assignment, written only when the font changed since the last one.
int32 PSFontKey(ConstPStr name, char *buffer);
UPtr PSEscapeString(const uInt8 *bytes, int32 *length);
void PSAssignFontNamed(ConstPStr faceName, int32 size, int32 style, int32 weight, bool western);
void PSAssignFont(FontIndex font);

// Pens: 1 while the current pen paints with a pattern, and that pattern's
// fillpat operands (fore and back colours, whether the background is
// painted, the pattern).
extern int32 psPatternFlag;
extern char psPatternOperands[160];
// A colour as PostScript operands ("0 " black, "1 " white, else three
// components), with "setgray "/"setrgbcolor " when withOperator.
void PSColorText(DColor colour, char *buffer, int32 withOperator);
// The width of one pixel's line in the drawing resolution's dots.
float PSLineUnit(void);
void PSSelectNormPen(DColor colour, DColor bwColour);
void PSSelectPen(int32 pen, DColor fore, DColor back);

// Lines and shapes: the table's slot operations.
void PSMoveTo(int32 h, int32 v);
void PSMove(int32 dh, int32 dv);
void PSLineTo(int32 h, int32 v);
void PSLine(int32 dh, int32 dv);
void PSMHLineTo(int32 h, int32 v, int32 verticalFirst);
void PSMHLine(int32 dh, int32 dv, int32 verticalFirst);
void PSSetPixel(int32 h, int32 v);
void PSPolyPath(const Point *pts, int32 n, int32 fill);
void PSPolyLine(const Point *pts, int32 n);
void PSPaintPoly(const Point *pts, int32 n, int32 flag);
void PSFrameRect(const Rect *r);
void PSPaintRect(const Rect *r);
void PSRoundRect(const Rect *r, int32 ovalWidth, int32 ovalHeight, int32 fill);
void PSFrameRoundRect(const Rect *r, int32 ovalWidth, int32 ovalHeight);
void PSPaintRoundRect(const Rect *r, int32 ovalWidth, int32 ovalHeight);
void PSOval(const Rect *r, int32 fill);
void PSFrameOval(const Rect *r);
void PSPaintOval(const Rect *r);
void PSArc(const Rect *r, int32 startAngle, int32 arcAngle, int32 fill);
void PSFrameArc(const Rect *r, int32 startAngle, int32 arcAngle);
void PSPaintArc(const Rect *r, int32 startAngle, int32 arcAngle);
void PSGrayOutRect(const Rect *r, DColor colour);

// Images. Colour PostScript: the print preference (configuration token 76,
// read at start-up into the shell's settings) that writes images deeper
// than one bit in colour instead of grey.
inline constexpr int32 kColorPostScriptToken = 76;
bool PSColorPostScript(void);
struct ColorSpec;
struct PSImage {
  const uInt8 *pixels;       // rows of PSRowBytes (depth, rowWidth) bytes
  const ColorSpec *palette;  // for depths 4 and 8
  int32 paletteCount;
  Rect source, destination;
  int32 rowWidth;  // pixels in a stored row
  int32 rowBytes;  // bytes a stored row; 0: PSRowBytes (depth, rowWidth)
  DColor fore, back;
  const uInt8 *mask;  // one-bit rows: the stencil painted in fore (depth 1), the clip bits (deeper)
  int32 depth;
  bool setBitsAreFore;  // one-bit pixels as stored, not as a device bitmap (whose set bits are background)
  // The mask's own rows: its rect (the clip-bits rect; empty: the image's
  // rows) and the pixels in one of its rows (0: as the image's).
  Rect maskRect;
  int32 maskRowWidth;
};
int32 PSRowBytes(int32 depth, int32 width);
void PSPixelValue(int32 depth, const uInt8 *row, int32 x, const ColorSpec *palette, int32 paletteCount, uInt8 rgb[3]);
void PSCopyImage(const PSImage &image);
void PSDrawBits(const void *record, const void *colourTable, const void *pixels);
int32 PSDrawImage(ImageID image, const Rect *source, const Rect *dest, DColor fore, DColor back, DColor bwFore,
                  DColor bwBack, ImageID mask);

// Writes "(" and the escaped text in pieces of 200 bytes; the caller ends
// the literal with its operands.
void PSWriteStringStart(const uInt8 *escaped, int32 length);
// Text in a box: single lines (layouts 0 and 8) written directly, every
// other layout through a temporary record.
void PSTextBox(const Rect *rect, uInt32 flags, const uInt8 *text, int32 length, FontIndex font, DColor fore,
               DColor back, DColor bwFore, DColor bwBack);
// Disabled text (edit level 0x100 of the mode) prints in system colour 7,
// or black on a black-and-white printer over a transparent back or a back
// of that colour; PSDimTextColours changes the text colours so and leaves
// other text as it is.
inline constexpr uInt32 kPSDimmedLevel = 0x100;
inline constexpr DColor kPSDimmedColour = 0x01000007;
void PSDimTextColours(uInt32 flags, DColor back, DColor *fore, DColor *bwFore);
// What drawText is told of a font: its size (positive), style (the low
// style bits) and line measures.
struct PSFontMeasures {
  int16 size = 0, ascent = 0, descent = 0, leading = 0;
  int32 style = 0;
};
PSFontMeasures PSMeasuresOfFont(FontIndex font);
// The drawText angle of text turned a quarter by its mode: 90 (clockwise
// on the page) for kTextModeRotatedCW, -90 for kTextModeRotatedCCW, as the
// screen turns it; 0 for text that is not turned.
int32 PSTextRotation(uInt32 flags);
// Text records: a simple one-line record as a box, any other line by line
// (PSDrawTextLines) and run by run. A turned record is laid out in its view
// turned a quarter about the view's centre; its pieces are written in that
// layout and turned back on the page by drawText (rotation, about centre),
// and the boxes painted and clipped are turned back before they are
// written. PSDrawTextRun writes the bytes of one run on the line whose top
// is lineTop from position h, and answers the width they take on the
// screen.
struct PSTextTurn {
  int32 rotation;  // drawText's angle; 0: not turned
  Point centre;
};
void PSTextDraw(UHandle record);
void PSDrawTextLines(TextRecHandle record);
int32 PSDrawTextRun(TextRecHandle record, const LineEntry *line, int32 lineTop, int32 position, const uInt8 *text,
                    int32 length, const TextRun &run, const PSTextTurn &turn);

// Numbers as the drawing operations' printf formats write them ("%ld",
// and "%.Nf" with a point as the separator), written straight into out
// (NUL-terminated); the length is answered.
int32 PSPutInt(char *out, int32 v);
int32 PSPutFixed(char *out, double v, int32 decimals);
// One line of PostScript put together piece by piece: each number is
// followed by a blank. Whatever it holds is written when it is flushed or
// goes out of scope.
class PSLineText {
 public:
  PSLineText() = default;
  ~PSLineText() { Flush(); }
  PSLineText(const PSLineText &) = delete;
  PSLineText &operator=(const PSLineText &) = delete;
  void Text(const char *text);
  void Int(int32 v);
  void Fixed(double v, int32 decimals);
  void Flush(void);

 private:
  char buffer_[512];
  size_t n_ = 0;
};
