// The stock objects: brushes of five greys and the null brush, white,
// black and null pens, the default palette of twenty colours, and the
// one-pixel bitmap a memory context starts with. Made once, on first use.
// The stock fonts are the font layer's.
#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace {
struct StockObjects {
  HGDIOBJ byIndex[DEFAULT_PALETTE + 1] = {};
  HBITMAP bitmap = 0;
};

HGDIOBJ StockBrush(uint32_t style, COLORREF colour) {
  auto brush = std::make_unique<Brush>();
  brush->style = style;
  brush->colour = colour;
  return AddStockObject(std::move(brush));
}

HGDIOBJ StockPen(uint32_t style, COLORREF colour) {
  auto pen = std::make_unique<Pen>();
  pen->style = style;
  pen->width = 1;
  pen->colour = colour;
  return AddStockObject(std::move(pen));
}

// The colours every palette device keeps: the sixteen of the first colour
// displays and four of the system's own.
constexpr PALETTEENTRY kDefaultColours[20] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

StockObjects Make() {
  StockObjects s;
  s.byIndex[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
  s.byIndex[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
  s.byIndex[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
  s.byIndex[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
  s.byIndex[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
  s.byIndex[NULL_BRUSH] = StockBrush(BS_NULL, 0);
  s.byIndex[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
  s.byIndex[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
  s.byIndex[NULL_PEN] = StockPen(PS_NULL, 0);
  auto palette = std::make_unique<Palette>();
  palette->entries.assign(std::begin(kDefaultColours), std::end(kDefaultColours));
  s.byIndex[DEFAULT_PALETTE] = AddStockObject(std::move(palette));
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->surface = Surface::Make(1, 1, 1);
  s.bitmap = AddStockObject(std::move(bitmap));
  return s;
}

const StockObjects &Stock() {
  static const StockObjects stock = Make();
  return stock;
}
}  // namespace

HBITMAP StockBitmap() { return Stock().bitmap; }
}  // namespace platform::gdi_detail

namespace platform {
HGDIOBJ GetStockObject(int which) {
  if (const HGDIOBJ font = gdi_detail::StockFont(which)) return font;
  if (which < 0 || which > DEFAULT_PALETTE) return 0;
  return gdi_detail::Stock().byIndex[which];
}
}  // namespace platform
