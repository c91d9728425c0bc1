// Palettes: at 32 bits a pixel a colour is its own nearest; on a screen of
// 8 bits the colours drawn and answered are the selected palette's
// nearest entries.
#include "tests/platform/gdi/gdi_test_kit.h"

namespace palette_test {
using namespace platform;
using gdi_test_kit::Canvas;
using PaletteTest = gdi_test_kit::GdiTest;

// Packs the colours into a LOGPALETTE followed by its entries and creates the palette from it; the
// caller deletes the result. A COLORREF keeps red in its low byte, then green, then blue, so
// RGB(200, 10, 12) becomes the entry {200, 10, 12, 0}.
HPALETTE MakePalette(std::initializer_list<COLORREF> colours) {
  // The entries run on past the structure's own end, so the block is sized for the structure plus
  // one entry for each colour.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
  auto *description = reinterpret_cast<LOGPALETTE *>(block.data());
  description->palVersion = 0x300;
  description->palNumEntries = uint16_t(colours.size());
  int i = 0;
  for (COLORREF c : colours)
    description->palPalEntry[i++] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
  return CreatePalette(description);
}

// Declares a screen of the given depth for the life of the object.
class ScreenDepth {
 public:
  explicit ScreenDepth(int bits) {
    const MonitorConfig monitor{{0, 0, 640, 480}, {0, 0, 640, 480}, bits, 96};
    SetMonitors(&monitor, 1);
  }
  ~ScreenDepth() { SetMonitors(nullptr, 0); }
};

TEST_F(PaletteTest, AtThirtyTwoBitsAColourIsItsOwnNearest) {
  Canvas canvas(2, 2);
  const HPALETTE palette = MakePalette({RGB(0, 0, 0), RGB(200, 10, 10)});
  const HPALETTE old = SelectPalette(canvas.dc(), palette, false);
  EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(canvas.dc()), 0u) << "realising changes nothing";
  // Entry 1, RGB(200, 10, 10), is close to this colour, yet the answer stays as asked; only
  // PALETTEINDEX below reads the palette.
  EXPECT_EQ(GetNearestColor(canvas.dc(), RGB(190, 20, 5)), RGB(190, 20, 5));
  EXPECT_EQ(GetNearestColor(canvas.dc(), PALETTERGB(190, 20, 5)), RGB(190, 20, 5));
  EXPECT_EQ(GetNearestColor(canvas.dc(), PALETTEINDEX(1)), RGB(200, 10, 10));
  EXPECT_EQ(GetNearestColor(canvas.dc(), PALETTEINDEX(9)), RGB(0, 0, 0)) << "an index past the end is entry 0";
  EXPECT_FALSE(DeleteObject(palette)) << "the context holds it";
  // The old palette has to go back first: deletion is refused while the context holds this one.
  SelectPalette(canvas.dc(), old, false);
  EXPECT_TRUE(DeleteObject(palette));
}

TEST_F(PaletteTest, OnAnEightBitScreenColoursBecomeTheNearestEntry) {
  // Declared before the canvas and so destroyed after it: the canvas lives wholly under the 8-bit
  // screen.
  ScreenDepth screen(8);
  Canvas canvas(2, 1, 0);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), NUMCOLORS), 20);
  EXPECT_NE(GetDeviceCaps(canvas.dc(), RASTERCAPS) & RC_PALETTE, 0);
  // The default palette holds pure red.
  EXPECT_EQ(GetNearestColor(canvas.dc(), RGB(250, 12, 3)), RGB(255, 0, 0));

  // Entries 1 and 3 differ only in blue, 10 against 12, so a blue of 11 is one step from both and
  // tests the tie.
  const HPALETTE palette = MakePalette({RGB(0, 0, 0), RGB(200, 10, 10), RGB(10, 200, 10), RGB(200, 10, 12)});
  const HPALETTE old = SelectPalette(canvas.dc(), palette, false);
  EXPECT_EQ(RealizePalette(canvas.dc()), 4u);
  struct Case {
    COLORREF asked, answered;
  } cases[] = {
      {RGB(190, 20, 5), RGB(200, 10, 10)},
      {RGB(200, 10, 11), RGB(200, 10, 10)} /* equally near two entries: the first */,
      {RGB(20, 180, 40), RGB(10, 200, 10)},
      {PALETTERGB(20, 20, 20), RGB(0, 0, 0)},
      {PALETTEINDEX(3), RGB(200, 10, 12)},
  };
  for (const Case &c : cases) EXPECT_EQ(GetNearestColor(canvas.dc(), c.asked), c.answered) << std::hex << c.asked;

  // What is drawn is what GetNearestColor answers.
  const HBRUSH brush = CreateSolidBrush(RGB(30, 170, 30));
  const HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
  PatBlt(canvas.dc(), 0, 0, 1, 1, PATCOPY);
  // The brush's RGB(30, 170, 30) lands on entry 2, RGB(10, 200, 10): 200 is 0xC8 and 10 is 0x0A.
  EXPECT_EQ(canvas.At(0, 0), 0x0AC80Au);
  // The 1 by 1 PatBlt stops short of this pixel.
  EXPECT_EQ(canvas.At(1, 0), 0u);
  SelectObject(canvas.dc(), oldBrush);
  DeleteObject(brush);
  SelectPalette(canvas.dc(), old, false);
  DeleteObject(palette);
}

TEST_F(PaletteTest, EntriesAreReadInRanges) {
  const HPALETTE palette = MakePalette({RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)});
  PALETTEENTRY entries[4]{};
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u) << "no buffer: the number of entries";
  // Four entries asked from index 1 of three: only entries 1 and 2 are there, and they land at the
  // front of the buffer, so entries[0] is RGB(4, 5, 6).
  EXPECT_EQ(GetPaletteEntries(palette, 1, 4, entries), 2u);
  EXPECT_EQ(entries[0].peRed, 4);
  EXPECT_EQ(entries[1].peBlue, 9);
  // Index 3 is one past the last entry, so nothing is read.
  EXPECT_EQ(GetPaletteEntries(palette, 3, 1, entries), 0u);
  EXPECT_EQ(GetPaletteEntries(0, 0, 1, entries), 0u);
  EXPECT_EQ(CreatePalette(nullptr), 0u);
  DeleteObject(palette);
}
}  // namespace palette_test
