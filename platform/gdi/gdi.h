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

// Device capabilities (GetDeviceCaps).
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
constexpr int RC_PALETTE = 0x0100;

// Objects.
HGDIOBJ GetStockObject(int which);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // the object it replaces, or 0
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
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// One plane of 1 bit a pixel, rows of whole 16-bit words, the leftmost
// pixel in the high bit; 1 bits are white. Other depths: 0.
HBITMAP CreateBitmap(int width, int height, uint32_t planes, uint32_t bitsPerPixel, const void *bits);
// BITMAP for bitmaps, LOGFONTA for fonts (platform/fonts.h); the size of
// what was written, 0 on failure.
int GetObject(HGDIOBJ object, int size, void *out);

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
bool DeleteDC(HDC dc);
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
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
// Counter-clockwise from the ray through (x1, y1) to the ray through
// (x2, y2); equal rays give the whole ellipse.
bool Arc(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
bool Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
// Raster operations that read a source are refused.
bool PatBlt(HDC dc, int x, int y, int width, int height, uint32_t rop);
bool InvertRect(HDC dc, const RECT *rect);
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
