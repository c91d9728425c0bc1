// The objects of a recording: each kind's creation record written by hand
// from the format, stock objects by their index, slots taken lowest first
// and freed by deletion, saved states, and the palette the metafile
// carries.
#include <cstring>

#include "platform/fonts.h"
#include "tests/platform/gdi/metafile/metafile_test_kit.h"

namespace metafile_record_objects_test {
using namespace platform;
using metafile_test_kit::Pair16;
using metafile_test_kit::RecordsOf;
using metafile_test_kit::Word;
using metafile_test_kit::Words;
using MetafileRecordObjectsTest = metafile_test_kit::MetafileTest;

// The records between the header and the end of file.
std::vector<Words> Middle(const std::vector<uint8_t> &bytes) {
  std::vector<Words> records = RecordsOf(bytes);
  if (records.size() < 2) return {};
  return std::vector<Words>(records.begin() + 1, records.end() - 1);
}

HPALETTE PaletteOf(std::vector<PALETTEENTRY> entries) {
  std::vector<uint8_t> block(4 + 4 * entries.size());
  LOGPALETTE *palette = reinterpret_cast<LOGPALETTE *>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = uint16_t(entries.size());
  std::memcpy(palette->palPalEntry, entries.data(), 4 * entries.size());
  return CreatePalette(palette);
}

TEST_F(MetafileRecordObjectsTest, EachKindOfObjectIsMadeInASlotWhenFirstSelected) {
  const LOGBRUSH red{BS_SOLID, RGB(255, 0, 0), 0};
  const LOGBRUSH none{BS_NULL, 0, 0};
  // Rows of whole 16-bit words, one set bit moving right row by row; the
  // brush's DIB keeps them bottom row first.
  const uint8_t rows[16] = {0x01, 0, 0x02, 0, 0x04, 0, 0x08, 0, 0x10, 0, 0x20, 0, 0x40, 0, 0x80, 0};
  const HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
  LOGFONTA font{};
  font.lfHeight = -10;
  font.lfWeight = FW_BOLD;
  font.lfItalic = 1;
  font.lfPitchAndFamily = 0x22;
  std::strcpy(font.lfFaceName, "ZrTest");
  const struct {
    const char *name;
    HGDIOBJ object;
    Words made;
  } cases[] = {
      // LOGPEN: style, width as a point, colour.
      {"pen", CreatePen(PS_DASH, 2, RGB(1, 2, 3)), {38, 28, 1, 1, 2, 0, 0x030201}},
      // No brush bitmap; style, width, brush style, colour, hatch, no
      // style entries.
      {"extended pen",
       ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 3, &red, 0, nullptr),
       {95, 52, 1, 0, 0, 0, 0, 0x10200, 3, 0, 0xFF, 0, 0}},
      // LOGBRUSH: style, colour, hatch.
      {"solid brush", CreateSolidBrush(RGB(9, 8, 7)), {39, 24, 1, 0, 0x070809, 0}},
      {"null brush", CreateBrushIndirect(&none), {39, 24, 1, 1, 0, 0}},
      // Colour use, the header's place and size, the rows' place and size;
      // a 40-byte header of 8 x 8 at one bit, black and white, the rows.
      {"pattern brush",
       CreatePatternBrush(pattern),
       {93, 112, 1, 0, 32, 48,       80,   32,   40,   8,    8,    Pair16(1, 1), 0,    32,
        0,  0,   0, 0, 0,  0xFFFFFF, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04,         0x02, 0x01}},
      // LOGFONTW: height, width, escapement, orientation, weight, four
      // bytes of styles and set, four of precisions, quality and pitch,
      // 32 units of face name.
      {"font", CreateFontIndirectA(&font), {82,
                                            104,
                                            1,
                                            Word(-10),
                                            0,
                                            0,
                                            0,
                                            700,
                                            1,
                                            0x22000000,
                                            Pair16('Z', 'r'),
                                            Pair16('T', 'e'),
                                            Pair16('s', 't'),
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0}},
      // LOGPALETTE: version, count, entries red, green, blue, flags.
      {"palette", PaletteOf({{1, 2, 3, 0}, {4, 5, 6, 1}}), {49, 24, 1, Pair16(0x300, 2), 0x030201, 0x01060504}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.object, 0u);
    metafile_test_kit::Recording recording;
    const bool palette = GetObjectType(c.object) == OBJ_PAL;
    if (palette)
      SelectPalette(recording.dc(), c.object, false);
    else
      SelectObject(recording.dc(), c.object);
    const std::vector<Words> made = Middle(recording.Close());
    const Words selected{palette ? 48u : 37u, 12, 1};
    EXPECT_EQ(made, (std::vector<Words>{c.made, selected}));
    EXPECT_TRUE(DeleteObject(c.object));
  }
  DeleteObject(pattern);
}

TEST_F(MetafileRecordObjectsTest, StockObjectsAreNamedByTheirIndex) {
  metafile_test_kit::Recording recording;
  const HDC dc = recording.dc();
  SelectObject(dc, GetStockObject(WHITE_PEN));
  SelectObject(dc, GetStockObject(DKGRAY_BRUSH));
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SelectPalette(dc, GetStockObject(DEFAULT_PALETTE), false);
  const std::vector<Words> made = Middle(recording.Close());
  EXPECT_EQ(made, (std::vector<Words>{{37, 12, 0x80000006},
                                      {37, 12, 0x80000003},
                                      {37, 12, 0x8000000C},
                                      {37, 12, 0x80000011},
                                      {48, 12, 0x8000000F}}));
}

TEST_F(MetafileRecordObjectsTest, SlotsAreFreedByDeletionAndTakenAgainLowestFirst) {
  const HPEN first = CreatePen(PS_SOLID, 1, RGB(1, 0, 0)), third = CreatePen(PS_SOLID, 1, RGB(3, 0, 0));
  const HBRUSH second = CreateSolidBrush(RGB(2, 0, 0));
  const HBRUSH unused = CreateSolidBrush(RGB(4, 0, 0));
  metafile_test_kit::Recording recording, other;
  const HDC dc = recording.dc();
  SelectObject(dc, first);
  SelectObject(dc, second);
  SelectObject(other.dc(), first);
  SelectObject(other.dc(), GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  EXPECT_TRUE(DeleteObject(first)) << "held by neither context now";
  SelectObject(dc, third);
  SelectObject(dc, second);
  EXPECT_FALSE(DeleteObject(third)) << "selected: refused, and nothing recorded";
  EXPECT_TRUE(DeleteObject(unused)) << "never recorded: nothing to record";
  const std::vector<uint8_t> bytes = recording.Close();
  EXPECT_EQ(Middle(bytes), (std::vector<Words>{{38, 28, 1, 0, 1, 0, 0x01},
                                               {37, 12, 1},
                                               {39, 24, 2, 0, 0x02, 0},
                                               {37, 12, 2},
                                               {37, 12, 0x80000007},
                                               {40, 12, 1},
                                               {38, 28, 1, 0, 1, 0, 0x03},
                                               {37, 12, 1},
                                               {37, 12, 2}}));
  EXPECT_EQ(RecordsOf(bytes).front()[14] & 0xFFFF, 3u) << "handles: two slots and slot 0";
  // The other recording made the pen in its own slot 1 and hears of its
  // deletion too.
  EXPECT_EQ(Middle(other.Close()),
            (std::vector<Words>{{38, 28, 1, 0, 1, 0, 0x01}, {37, 12, 1}, {37, 12, 0x80000007}, {40, 12, 1}}));
  EXPECT_TRUE(DeleteObject(second));
  EXPECT_TRUE(DeleteObject(third));
}

TEST_F(MetafileRecordObjectsTest, SavedStatesAreRecordedAndComeBack) {
  const HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  metafile_test_kit::Recording recording;
  const HDC dc = recording.dc();
  EXPECT_EQ(SaveDC(dc), 1);
  SelectObject(dc, pen);
  SetROP2(dc, R2_NOT);
  SetBkColor(dc, RGB(0, 0, 9));
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_TRUE(DeleteObject(pen)) << "no state holds it now";
  EXPECT_EQ(Middle(recording.Close()), (std::vector<Words>{{33, 8},
                                                           {38, 28, 1, 0, 1, 0, 0x030201},
                                                           {37, 12, 1},
                                                           {20, 12, 6},
                                                           {25, 12, 0x090000},
                                                           {34, 12, Word(-1)},
                                                           {40, 12, 1}}));
}

// The palettes selected, other than the default one, each entry once in
// the order they came; the end-of-file record carries them.
TEST_F(MetafileRecordObjectsTest, TheMetafileCarriesThePalettesSelected) {
  const HPALETTE a = PaletteOf({{1, 2, 3, 0}, {4, 5, 6, 0}}), b = PaletteOf({{4, 5, 6, 0}, {7, 8, 9, 0}});
  metafile_test_kit::Recording recording;
  const HDC dc = recording.dc();
  SelectPalette(dc, a, false);
  SelectPalette(dc, b, false);
  SelectPalette(dc, a, false);
  SelectPalette(dc, GetStockObject(DEFAULT_PALETTE), false);
  const std::vector<Words> records = RecordsOf(recording.Close());
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front()[17], 3u) << "palette entries";
  EXPECT_EQ(records.back(), (Words{14, 32, 3, 16, 0x030201, 0x060504, 0x090807, 32}));
  DeleteObject(a);
  DeleteObject(b);
}
}  // namespace metafile_record_objects_test
