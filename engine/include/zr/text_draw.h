// Drawing text on window and pixmap ports: text records line by line and
// run by run, plain boxes of bytes without a record, disabled text,
// black-and-white ports, and text turned a quarter by drawing it into an
// off-screen pixmap and turning the pixels. The screen drawing table's
// text slots are HostTBox and HostTDraw; everything else reaches them
// through TBox and TDraw (zr/draw.h). Main thread only.
#pragma once

#include "zr/colors.h"
#include "zr/geometry.h"
#include "zr/images.h"
#include "zr/text_record.h"

// The text colour and background of black-and-white ports.
struct TextBWColours {
  DColor text;
  DColor background;
};
// Set by a caller around drawing that must show inverted on
// black-and-white ports: white text on black instead of black on white.
extern int32 gTextInverseBW;
// Black text on white, or white on black while gTextInverseBW is set.
void TXBWColours(TextBWColours *pair);

// The screen table's text slots. HostTBox draws the bytes in a box (kinds
// 0 and 8 directly, autosize as kind 0, every other kind through a
// temporary record); HostTDraw draws a record, as a box when it is one
// unscrolled line of one style with nothing to highlight, else line by
// line. While the port records a picture both only record.
void HostTBox(const Rect *rect, uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font, DColor text,
              DColor background, DColor bwText, DColor bwBackground);
void HostTDraw(TextRecHandle record);

// The box drawn with shadow one pixel right and down in the shadow colour
// first, then in place in the text colour.
void TBoxShadow(const Rect *rect, uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font, DColor text,
                DColor background, DColor bwText, DColor bwBackground, DColor shadow, Bool32 withShadow);

// Writes the bytes (UTF-16 units for a Unicode-variant font) at device
// point (h, v + the font's ascent offset) with the extra character
// spacing a scaled font needs, then resets that spacing; answers the
// width drawn. options and clip are those of the platform's text output.
int32 TXDrawString(uintptr_t dc, int32 h, int32 v, uInt32 options, const void *clip, const uInt8 *bytes, int32 length,
                   FontIndex font);
// The same for a caller that needs no width: the text of a font that is
// not scaled is not measured.
void TXDrawStringUnmeasured(uintptr_t dc, int32 h, int32 v, uInt32 options, const void *clip, const uInt8 *bytes,
                            int32 length, FontIndex font);

// The laid-out lines of a record that intersect its view, below them the
// view's background, then the selection highlight when it is shown.
void TXDrawLines(TextRecHandle record);
// One line from lineTop: its background, then each run piece on the
// line's baseline. bytes and length are the record's text.
void TXDrawLinePiece(TextRecHandle record, const LineEntry *line, int32 lineTop, const uInt8 *bytes, int32 length);

// Rotated text. work is the box in the text's own orientation, real the
// box on the port (work turned a quarter about its centre). Prepare makes
// the two pixmaps (pass 1) of the part of real that the port's clip shows
// and of the part of work that turns onto it, puts what the port shows
// there into the text-shaped one for transparent text, and opens it as
// the port: 0; 1 for rects that are not each other turned; 2 when nothing
// of real shows or a pixmap cannot be had (nothing is drawn then).
// Finish closes it, turns its pixels into the screen-shaped pixmap and
// draws that over the shown part of real. Under the panel-image
// export mode the second pass of transparent text draws into the 1-bit
// masks instead, and finishing it draws the pixmap through the mask.
[[nodiscard]] MgErr TXRotatePrepare(const Rect *work, const Rect *real, int32 pass, Bool32 transparent,
                                    Bool32 clockwise);
void TXRotateFinish(const Rect *real, Bool32 clockwise, int32 pass);
// Turns the pixels of one pixmap a quarter into the other (clockwise or
// counter-clockwise) at the source's depth: 0; 1 when the destination is
// not the source's shape turned, or the pixels cannot be read or written.
[[nodiscard]] MgErr TXRotateBits(ImageID source, ImageID destination, Bool32 clockwise);

// Inverts the selection [from, to] of a laid-out record: a 2-pixel caret
// bar when it is empty. fromAtLineStart and toAtLineStart place an end on
// a soft line break at the next line's start. Unless noRotate, a rotated
// record's rects are turned about its view's centre.
void TXHiliteRange(TextRecHandle record, int32 from, Bool32 fromAtLineStart, int32 to, Bool32 toAtLineStart,
                   Bool32 noRotate);
