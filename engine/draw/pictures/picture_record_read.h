// The fields of each kind of picture record, decoded from the record they
// stand in. Each reader takes the record the walk stands on and fills its
// struct; false when the record's data is too short for its fields or an
// inner count (points, text, scene bytes) reaches past the data size. A
// record's data may run on past its fields: those bytes are not looked at.
//
// Readers are the only code that knows where a field lies in a record;
// callers see Points and Rects in engine order and colours and references
// as they are stored (kPictCurrentColour and tool references included).
#pragma once

#include "draw/pictures/picture_records.h"
#include "zr/colors.h"
#include "zr/fonts.h"
#include "zr/geometry.h"
#include "zr/pens.h"

// Records 1 and 2: the pen chosen and its black-and-white colours. Record 1
// has no pen (pen is 0) and one black-and-white colour (bwBack is 0).
struct PictPenChoice {
  int32 pen;
  DColor colour;  // record 1: the pen colour
  DColor bwFore, bwBack;
};
// Says in the debug log that the walk stopped at a record claiming more
// data than the picture holds; remaining is the picture's length word less
// the records before it (in 64 bits: the claimed size may be any).
void PictReportOverrun(const PictRecordReader &records, int64 remaining);

bool PictReadSelectNormPen(const PictRecordReader &record, PictPenChoice *out);
bool PictReadSelectPen(const PictRecordReader &record, PictPenChoice *out);

// Records 3 and 41: the fields of the mask, the others left 0. The fill
// rule is stored in 16 bits and comes back sign-extended.
struct PictPenStateChange {
  int32 pen;
  int32 mask;
  PenState state;
};
bool PictReadPenState(const PictRecordReader &record, PictPenStateChange *out);

// Record 30: a pen tool's state; its geometric field is 0.
bool PictReadPenTool(const PictRecordReader &record, PenState *out);
// Record 31: the flat form of a font tool, refused when its own length
// passes the record or leaves no room for its name.
bool PictReadFontTool(const PictRecordReader &record, StashedFont *out);

// Records 4, 6, 8 and 42: a point; 5 and 7: an offset {dv, dh} in the same
// shape.
bool PictReadPoint(const PictRecordReader &record, Point *out);
// Record 34: a point and the vertical-first flag.
bool PictReadMHLineTo(const PictRecordReader &record, Point *to, int32 *verticalFirst);
// Records 9 to 12, 21 and 22: a rect.
bool PictReadRect(const PictRecordReader &record, Rect *out);
// Records 13, 14 (start and arc angles), 24 and 25 (oval width and height).
bool PictReadRectPair(const PictRecordReader &record, Rect *rect, int32 *first, int32 *second);
// Record 15: a rect and a colour.
bool PictReadGrayOut(const PictRecordReader &record, Rect *rect, DColor *colour);
// Records 19, 26 and 27: the handle word (a text record or a region).
bool PictReadHandleWord(const PictRecordReader &record, uInt32 *out);

// Stored points, read one at a time.
struct PictPointList {
  const uInt8 *bytes;
  int32 count;
  Point At(int32 i) const {
    const uInt8 *at = bytes + 4 * i;
    return Point{int16(platform::LoadBig16(at)), int16(platform::LoadBig16(at + 2))};
  }
};
// Records 16 (n segments, n + 1 points) and 17 (the same and the polygon
// flag, 0 for 16). n may not be negative.
bool PictReadPoly(const PictRecordReader &record, int32 *n, int32 *flag, PictPointList *points);
// Record 35: 5 pattern bytes as stored, n points and a rect.
bool PictReadPolyPattern(const PictRecordReader &record, const uInt8 **pattern, PictPointList *points, Rect *rect);

// Record 18.
struct PictTextBox {
  Rect rect;
  int32 mode;
  const uInt8 *text;
  int32 length;
  int32 font;  // a font reference
  DColor textColour, background, bwText, bwBackground;
};
bool PictReadTextBox(const PictRecordReader &record, PictTextBox *out);

// Records 20, 39 and 48 (image is the registered key for 48; mask is 0
// but for 39).
struct PictImageDraw {
  int32 image;
  Rect source;  // all zero: the whole image
  Rect destination;
  DColor fore, back, bwFore, bwBack;
  int32 mask;
};
bool PictReadImageDraw(const PictRecordReader &record, PictImageDraw *out);

// Record 37: the two resolution values in the order they are stored.
bool PictReadResolution(const PictRecordReader &record, int32 *first, int32 *second);
// Record 43: a rect, a colour and the weight the pixel keeps.
bool PictReadFade(const PictRecordReader &record, Rect *rect, DColor *colour, float *keep);
// Record 44: a rect, an image and its transparency.
bool PictReadBlended(const PictRecordReader &record, Rect *rect, int32 *image, float *transparency);
// Record 46: a rect and the scene bytes (length may be 0 or negative:
// no scene).
bool PictReadScene(const PictRecordReader &record, Rect *rect, const uInt8 **scene, int32 *length);

// Records 29, 40 and 47: the bitmap header and where its parts lie. The
// pixels (or PNG data when png) and the mask of record 40 lie inside the
// record; colourTable is null when none is stored. Stored pixels must hold
// the bounds' rows, and a stored mask its rows.
struct PictBitmap {
  bool png;
  Rect bounds;
  int32 depth;
  DColor fore, back;
  int32 colourCount;  // entries of the table, 0 when none
  int32 countField;   // the count field as stored (entries minus one, 0: none)
  int32 tableFlags;   // the table's flags word, 0 when the count field is 0
  int32 dataOffset;   // where the pixels (or PNG data) start in the data: 24 or 26
  const uInt8 *colourTable;
  const uInt8 *pixels;  // or the PNG data
  int32 pixelBytes;
  const uInt8 *mask;  // record 40: the bytes after the pixels (for PNG
  int32 maskBytes;    // pixels the caller checks them against its size)
};
// Row bytes of stored pixels of a width and depth (rows up to 8 bits
// padded to even, 3 or 4 bytes a pixel above).
int32 PictRowBytes(int32 width, int32 depth);
bool PictReadBitmap(const PictRecordReader &record, PictBitmap *out);
