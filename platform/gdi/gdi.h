// Drawing on the engine's own desktop: device contexts, pens, brushes,
// bitmaps, regions and palettes.
//
// The engine's drawing code is written call by call against a graphics
// device interface; this layer is that interface, with its names and
// numbers. Every surface holds 32 bits a pixel (bytes B, G, R and an unused
// one); a depth tag records the depth a bitmap was made with. Colours
// cross the interface as COLORREF 0x00BBGGRR.
//
// Objects are named by 32-bit handles of a slot index (low 16 bits) and a
// generation (bits 16 to 30); a handle whose object is gone, or that names
// an object of another type than the call wants, is refused unread. Stock
// objects are never deleted, nor is an object a device context holds
// selected (or in a saved state) until it lets it go.
//
// Pixel rules. A device point (x, y) names the pixel whose centre is
// (x + 0.5, y + 0.5). Lines leave out their last pixel; a step of the minor
// axis that falls exactly half way rounds away from the start. Filled
// shapes cover the pixels whose centres lie inside them, a centre on a left
// or top edge inside, on a right or bottom edge outside. An ellipse in the
// box (l, t, r, b) covers, on each row, the pixels whose centres lie inside
// the ellipse of that box, at least the middle one or two; round
// rectangles take their corners from such an ellipse. A pen of width 1
// draws the pixels of a shape that have a side neighbour outside it; the
// brush fills the rest. A wider pen draws a band of its width centred on
// that outline.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window/window.h"

namespace platform {
using COLORREF = uint32_t;
using HGDIOBJ = uint32_t;  // 0: none
using HDC = HGDIOBJ;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HRGN = HGDIOBJ;
using HPALETTE = HGDIOBJ;
using HFONT = HGDIOBJ;

struct SIZE {
  int32_t cx, cy;
};

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) { return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16; }
// A colour the selected palette should show; at 32 bits a pixel, the colour.
constexpr COLORREF PALETTERGB(uint8_t r, uint8_t g, uint8_t b) { return 0x02000000 | RGB(r, g, b); }
// Entry i of the selected palette.
constexpr COLORREF PALETTEINDEX(uint16_t i) { return 0x01000000 | i; }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Object types (GetObjectType).
constexpr uint32_t OBJ_PEN = 1;
constexpr uint32_t OBJ_BRUSH = 2;
constexpr uint32_t OBJ_DC = 3;
constexpr uint32_t OBJ_PAL = 5;
constexpr uint32_t OBJ_FONT = 6;
constexpr uint32_t OBJ_BITMAP = 7;
constexpr uint32_t OBJ_REGION = 8;
constexpr uint32_t OBJ_MEMDC = 10;
constexpr uint32_t OBJ_EXTPEN = 11;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int DEFAULT_PALETTE = 15;

// Pen styles.
constexpr uint32_t PS_SOLID = 0;
constexpr uint32_t PS_DASH = 1;
constexpr uint32_t PS_DOT = 2;
constexpr uint32_t PS_DASHDOT = 3;
constexpr uint32_t PS_DASHDOTDOT = 4;
constexpr uint32_t PS_NULL = 5;
constexpr uint32_t PS_STYLE_MASK = 0x0F;
constexpr uint32_t PS_ENDCAP_ROUND = 0x000;
constexpr uint32_t PS_ENDCAP_FLAT = 0x200;
constexpr uint32_t PS_ENDCAP_MASK = 0xF00;
constexpr uint32_t PS_JOIN_ROUND = 0x0000;
constexpr uint32_t PS_JOIN_MASK = 0xF000;
constexpr uint32_t PS_COSMETIC = 0x00000;
constexpr uint32_t PS_GEOMETRIC = 0x10000;
constexpr uint32_t PS_TYPE_MASK = 0xF0000;

// Brush styles.
constexpr uint32_t BS_SOLID = 0;
constexpr uint32_t BS_NULL = 1;
constexpr uint32_t BS_PATTERN = 3;
// A brush of an 8 x 8 image in its own colours. Only playing a metafile
// makes one: CreateBrushIndirect refuses it, as the image it would point
// to has no size the call could check.
constexpr uint32_t BS_DIBPATTERNPT = 6;
struct LOGBRUSH {
  uint32_t lbStyle;
  COLORREF lbColor;
  uintptr_t lbHatch;  // BS_PATTERN: the bitmap
};

// Raster operations of two operands, pen P and destination D: the code
// less one is a truth table whose bit (P << 1 | D) is the result.
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Raster operations of three operands, pattern P, source S and
// destination D: bits 16 to 23 are a truth table whose bit
// (P << 2 | S << 1 | D) is the result.
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t PATINVERT = 0x005A0049;
constexpr uint32_t DSTINVERT = 0x00550009;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;
constexpr uint32_t DPo = 0x00FA0089;  // destination or pattern
constexpr uint32_t DPa = 0x00A000C9;  // destination and pattern

// Background modes, fill modes, mapping modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;

// Region combinations and the kinds of region a call answers.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// Device capabilities (GetDeviceCaps). Every context here, screen, memory,
// printer or recording, takes BitBlt.
constexpr int TECHNOLOGY = 2;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int DT_RASDISPLAY = 1;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_PALETTE = 0x0100;

// Objects.
HGDIOBJ GetStockObject(int which);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // the object it replaces, or 0
// SelectObject of the pen, then of the brush, with one look-up of the
// context and one hold of the object table. False when the context is
// unknown or either object is not of its kind (nothing is selected then),
// or when a recording context fails to record a selection.
bool SelectPenAndBrush(HDC dc, HGDIOBJ pen, HGDIOBJ brush);
bool DeleteObject(HGDIOBJ object);
uint32_t GetObjectType(HGDIOBJ object);  // 0 for a bad handle
HGDIOBJ GetCurrentObject(HDC dc, uint32_t type);
bool UnrealizeObject(HGDIOBJ brush);
// Live objects of a type (OBJ_*), stock objects left out.
int GdiLiveObjects(uint32_t type);
// The calls so far that made, deleted or selected an object or set an
// attribute of a context: the work a caller can save by asking less.
uint64_t GdiWorkCount();

// Bitmaps.
struct BITMAP {
  int32_t bmType;
  int32_t bmWidth;
  int32_t bmHeight;
  int32_t bmWidthBytes;
  uint16_t bmPlanes;
  uint16_t bmBitsPixel;
  void *bmBits;
};
// A bitmap of the context's device: one bit a pixel when the context is a
// memory context holding a one-bit bitmap, else 32 bits.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// One plane; rows of whole 16-bit words. 1 bit a pixel: the leftmost pixel
// in the high bit, 1 bits white. 16 bits: x-5-5-5, low byte first. 24 bits:
// bytes B, G, R. 32 bits: bytes B, G, R and an unused one. 4 and 8 bits:
// only without bits (an empty bitmap whose pixels read back through the
// selected palette). Other depths: 0.
HBITMAP CreateBitmap(int width, int height, uint32_t planes, uint32_t bitsPerPixel, const void *bits);
// BITMAP for bitmaps (bmBits: a section's memory, else null), LOGFONTA for
// fonts (platform/fonts.h); the size of what was written, 0 on failure.
int GetObject(HGDIOBJ object, int size, void *out);

// Device-independent bitmaps. A header comes from outside (resources,
// files, the clipboard): every call that reads one is given its byte count
// and the byte count of the pixel rows, and refuses (0) a header whose
// fields disagree with each other or with the bytes given before it reads
// a pixel. Headers are of 12 bytes (BITMAPCOREHEADER: 16-bit sizes, 1, 4,
// 8 or 24 bits, colour entries of 3 bytes), 40 bytes (BITMAPINFOHEADER) or
// 108 bytes (BITMAPV4HEADER, its masks inside it); 40-byte headers with
// BI_BITFIELDS are followed by the red, green and blue masks. The colour
// table follows (entries B, G, R, 0): biClrUsed entries, or 2, 16 or 256
// for 1, 4 or 8 bits when it is 0. Rows are padded to 4 bytes and run
// bottom up, or top down for a negative height. Pixel indices beyond the
// table are black.
struct BITMAPCOREHEADER {
  uint32_t bcSize;
  uint16_t bcWidth;
  uint16_t bcHeight;
  uint16_t bcPlanes;
  uint16_t bcBitCount;
};
struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
struct RGBQUAD {
  uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
// Sizes of the three headers, in bytes.
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kV4HeaderSize = 108;
// Byte offset of the red, green, blue and alpha masks in a 108-byte header.
constexpr uint32_t kV4RedMaskOffset = 40;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_JPEG = 4;
constexpr uint32_t BI_PNG = 5;
constexpr uint32_t DIB_RGB_COLORS = 0;  // the only colour use offered
constexpr uint32_t CBM_INIT = 4;

// A bitmap compatible with the context, of the header's size; with
// CBM_INIT its pixels are set from the rows.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFO *info, size_t infoSize, uint32_t init, const void *bits,
                       size_t bitsSize, uint32_t usage);
// A bitmap whose pixels live in memory the caller reads and writes through
// *bits: 32 bits a pixel (BI_RGB, or BI_BITFIELDS with the masks red
// 0xFF0000, green 0xFF00, blue 0xFF) or 1 bit a pixel, in either row order.
// Drawing shows in the memory when the call returns; the caller's writes
// show in a one-bit section's pixels when a context selects it, or a blit
// or GetDIBits reads it.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO *info, size_t infoSize, uint32_t usage, void **bits);
// Scan lines are counted from the first row the bits hold: from the bottom
// of a bottom-up image, from the top of a top-down one. Both answer the
// lines done, 0 on failure.
// GetDIBits reads the header (its colour table is written, not read),
// writes the colour table the rows use and biSizeImage; with bits null it
// writes only those. At 1 bit the table is black and white; at 4 and 8 bits
// it is the selected palette's first entries (black past its end), and each
// pixel becomes the nearest entry. Pixels reach 16 bits as x-5-5-5 (or by
// the masks given), 24 and 32 bits as B, G, R(, 0).
int GetDIBits(HDC dc, HBITMAP bitmap, uint32_t start, uint32_t lines, void *bits, size_t bitsSize, BITMAPINFO *info,
              size_t infoSize, uint32_t usage);
int SetDIBits(HDC dc, HBITMAP bitmap, uint32_t start, uint32_t lines, const void *bits, size_t bitsSize,
              const BITMAPINFO *info, size_t infoSize, uint32_t usage);
// The source rect is in the image as it is seen, (0, 0) its top-left
// pixel, whatever the row order. Answers the lines drawn (the source
// height), 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void *bits, size_t bitsSize, const BITMAPINFO *info, size_t infoSize,
                  uint32_t usage, uint32_t rop);

// Blits. The source is converted before the raster operation: from a
// one-bit source onto a colour destination 0 bits become the destination's
// text colour and 1 bits its background colour; from a colour source onto
// a one-bit destination pixels equal to the source context's background
// colour become 1 (white), all others 0. Only source (and mask) pixels
// inside their bitmaps are read: destination pixels whose source lies
// outside are left as they are.
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;
constexpr uint32_t SRCAND = 0x008800C6;
constexpr uint32_t SRCINVERT = 0x00660046;
constexpr uint32_t MERGEPAINT = 0x00BB0226;
bool BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, uint32_t rop);
// Stretch modes. Every mode takes the source pixel nearest to each
// destination pixel's centre; negative extents (mirroring) are refused.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
int SetStretchBltMode(HDC dc, int mode);  // the previous mode, 0 on failure
int GetStretchBltMode(HDC dc);
bool StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, uint32_t rop);
// Bits 16 to 23 of the four-operand code are the raster operation where the
// mask bit is 1, bits 24 to 31 the one where it is 0. The mask is a one-bit
// bitmap; null: the first operation everywhere.
bool MaskBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, HBITMAP mask, int maskX,
             int maskY, uint32_t rop4);
// Blending a source over the destination: with AC_SRC_ALPHA the source's
// pixels carry premultiplied alpha in their fourth byte, else they are
// opaque; SourceConstantAlpha scales the whole source. The source rect
// stretches to the destination rect and must lie inside the source's
// bitmap. Each product is rounded to the nearest of 255ths.
constexpr uint8_t AC_SRC_OVER = 0;
constexpr uint8_t AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
  uint8_t BlendOp;
  uint8_t BlendFlags;
  uint8_t SourceConstantAlpha;
  uint8_t AlphaFormat;
};
bool AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, BLENDFUNCTION blend);

// Pens and brushes.
HPEN CreatePen(uint32_t style, int width, COLORREF colour);
HPEN ExtCreatePen(uint32_t style, uint32_t width, const LOGBRUSH *brush, uint32_t styleCount, const uint32_t *styles);
HBRUSH CreateSolidBrush(COLORREF colour);
// An 8 x 8 brush from the top-left of a 1-bit bitmap: 0 bits paint the
// text colour, 1 bits the background colour.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH *brush);

// Device contexts.
HDC CreateCompatibleDC(HDC dc);  // a memory context with a 1 x 1 bitmap
bool DeleteDC(HDC dc);  // lets go of the objects the context selects
int SaveDC(HDC dc);                 // the new depth of the stack, 0 on failure
bool RestoreDC(HDC dc, int saved);  // negative: that many back from the top
int GetDeviceCaps(HDC dc, int index);
int SetROP2(HDC dc, int rop2);  // the previous one, 0 on failure
int GetROP2(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);  // CLR_INVALID on failure
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
bool SetBrushOrgEx(HDC dc, int x, int y, POINT *previous);
bool GetBrushOrgEx(HDC dc, POINT *origin);
// The clip region is in device coordinates; null removes it. The context
// keeps a copy.
int SelectClipRgn(HDC dc, HRGN region);
int GetClipBox(HDC dc, RECT *box);  // in logical coordinates
// True when some of the rect (logical coordinates) lies in the context's
// clip and visible region.
bool RectVisible(HDC dc, const RECT *rect);

// Mapping of logical to device coordinates.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
bool SetWindowOrgEx(HDC dc, int x, int y, POINT *previous);
bool SetWindowExtEx(HDC dc, int x, int y, SIZE *previous);
bool SetViewportOrgEx(HDC dc, int x, int y, POINT *previous);
bool SetViewportExtEx(HDC dc, int x, int y, SIZE *previous);
bool LPtoDP(HDC dc, POINT *points, int count);

// Drawing.
bool MoveToEx(HDC dc, int x, int y, POINT *previous);
bool GetCurrentPositionEx(HDC dc, POINT *position);
bool LineTo(HDC dc, int x, int y);
bool Polyline(HDC dc, const POINT *points, int count);
bool Polygon(HDC dc, const POINT *points, int count);
// The pen outlines the box and the brush fills the rest: a round rectangle
// with no corners.
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
// Counter-clockwise from the ray through (x1, y1) to the ray through
// (x2, y2); equal rays give the whole ellipse.
bool Arc(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
bool Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
// Raster operations that read a source are refused.
bool PatBlt(HDC dc, int x, int y, int width, int height, uint32_t rop);
// PatBlt of each of the rects ({left, top, right, bottom}) in turn, the
// brush and the clip taken once for all of them.
bool PatBltRects(HDC dc, const RECT *rects, int count, uint32_t rop);
// PatBltRects with brushes[k] (0: the selected one) for rects[k], the
// selected brush left as it was.
bool PatBltRectsWith(HDC dc, const RECT *rects, const HBRUSH *brushes, int count, uint32_t rop);
// PatBltRectsWith where brushes[k] is 0 (or brushes is null) painting
// rects[k] as a solid brush of colours[k] would, with no brush made; a
// recording context refuses (false, nothing painted).
bool PatBltRectsInColours(HDC dc, const RECT *rects, const HBRUSH *brushes, const COLORREF *colours, int count,
                          uint32_t rop);
bool InvertRect(HDC dc, const RECT *rect);
// The key-focus rectangle: every other pixel of the rect's outline
// inverted, from its top-left corner; false for an empty rect.
bool DrawFocusRect(HDC dc, const RECT *rect);
// One pixel at a logical point: CLR_INVALID outside the clip; writing
// outside it changes nothing.
COLORREF GetPixel(HDC dc, int x, int y);
bool SetPixelV(HDC dc, int x, int y, COLORREF colour);
bool GdiFlush();

// Regions.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT *rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
bool SetRectRgn(HRGN region, int left, int top, int right, int bottom);
bool PtInRegion(HRGN region, int x, int y);
bool RectInRegion(HRGN region, const RECT *rect);
int GetRgnBox(HRGN region, RECT *box);
bool FillRgn(HDC dc, HRGN region, HBRUSH brush);
bool FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
bool PaintRgn(HDC dc, HRGN region);  // with the selected brush
bool InvertRgn(HDC dc, HRGN region);

// Palettes.
struct PALETTEENTRY {
  uint8_t peRed, peGreen, peBlue, peFlags;
};
struct LOGPALETTE {
  uint16_t palVersion;
  uint16_t palNumEntries;
  PALETTEENTRY palPalEntry[1];  // palNumEntries of them
};
HPALETTE CreatePalette(const LOGPALETTE *palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool background);
unsigned RealizePalette(HDC dc);  // entries changed in the system palette
COLORREF GetNearestColor(HDC dc, COLORREF colour);
unsigned GetPaletteEntries(HPALETTE palette, unsigned start, unsigned count, PALETTEENTRY *entries);
}  // namespace platform
