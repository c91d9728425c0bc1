// Each call made on a recording context against the records it must
// write, every field written by hand from the enhanced metafile format,
// and the bounds the header then gives: state calls, lines and shapes,
// painted rects and regions, blits and text.
#include <functional>

#include "platform/fonts.h"
#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/metafile/metafile_test_kit.h"
#include "tests/support/test_fonts.h"

namespace metafile_record_calls_test {
using namespace platform;
using metafile_test_kit::FloatWord;
using metafile_test_kit::Pair16;
using metafile_test_kit::Word;
using metafile_test_kit::Words;

struct Case {
  const char *name;
  std::function<void(HDC)> calls;  // made on the recording context, their answers checked
  std::vector<Words> records;      // after the header, before the end of file
  RECT bounds;                     // the header's, inclusive
  size_t before = 0;               // records of the calls not checked, before those
};

constexpr RECT kNothing{0, 0, -1, -1};
const uint32_t kOne = FloatWord(1.0f);
// A blit's source transform: the identity.
#define IDENTITY kOne, 0, 0, kOne, 0, 0

class MetafileRecordCallsTest : public metafile_test_kit::MetafileTest {
 protected:
  void Check(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      metafile_test_kit::Recording recording;
      c.calls(recording.dc());
      const std::vector<Words> records = metafile_test_kit::RecordsOf(recording.Close());
      ASSERT_GE(records.size(), 2 + c.before);
      EXPECT_EQ(std::vector<Words>(records.begin() + 1 + ptrdiff_t(c.before), records.end() - 1), c.records);
      const Words &header = records.front();
      EXPECT_EQ(Word(c.bounds.left), header[2]);
      EXPECT_EQ(Word(c.bounds.top), header[3]);
      EXPECT_EQ(Word(c.bounds.right), header[4]);
      EXPECT_EQ(Word(c.bounds.bottom), header[5]);
    }
  }
};

TEST_F(MetafileRecordCallsTest, StateCallsRecordTheirValuesAndChangeTheState) {
  Check({
      {"SetROP2",
       [](HDC dc) {
         EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
         EXPECT_EQ(GetROP2(dc), R2_XORPEN);
       },
       {{20, 12, 7}},
       kNothing},
      {"SetBkMode", [](HDC dc) { EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE); }, {{18, 12, 1}}, kNothing},
      {"SetBkColor",
       [](HDC dc) {
         SetBkColor(dc, RGB(1, 2, 3));
         EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
       },
       {{25, 12, 0x030201}},
       kNothing},
      {"SetTextColor", [](HDC dc) { SetTextColor(dc, RGB(4, 5, 6)); }, {{24, 12, 0x060504}}, kNothing},
      {"SetPolyFillMode", [](HDC dc) { SetPolyFillMode(dc, WINDING); }, {{19, 12, 2}}, kNothing},
      {"SetStretchBltMode", [](HDC dc) { SetStretchBltMode(dc, COLORONCOLOR); }, {{21, 12, 3}}, kNothing},
      {"SetBrushOrgEx", [](HDC dc) { SetBrushOrgEx(dc, 3, 4, nullptr); }, {{13, 16, 3, 4}}, kNothing},
      {"the mapping",
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowOrgEx(dc, -1, 2, nullptr);
         SetWindowExtEx(dc, 10, 20, nullptr);
         SetViewportOrgEx(dc, 5, 6, nullptr);
         SetViewportExtEx(dc, 30, 40, nullptr);
         EXPECT_FALSE(SetWindowExtEx(dc, 0, 1, nullptr)) << "refused, so not recorded";
         POINT p{1, 2};
         LPtoDP(dc, &p, 1);
         EXPECT_EQ(p.x, 11);
         EXPECT_EQ(p.y, 6);
       },
       {{17, 12, 8}, {10, 16, Word(-1), 2}, {9, 16, 10, 20}, {12, 16, 5, 6}, {11, 16, 30, 40}},
       kNothing},
      {"MoveToEx",
       [](HDC dc) {
         MoveToEx(dc, 5, 6, nullptr);
         POINT p{};
         GetCurrentPositionEx(dc, &p);
         EXPECT_EQ(p.x, 5);
       },
       {{27, 16, 5, 6}},
       kNothing},
      // Restoring names a state counted back from the latest: -1 for it.
      {"SaveDC and RestoreDC",
       [](HDC dc) {
         EXPECT_EQ(SaveDC(dc), 1);
         EXPECT_EQ(SaveDC(dc), 2);
         EXPECT_EQ(SaveDC(dc), 3);
         EXPECT_TRUE(RestoreDC(dc, 2));
         EXPECT_FALSE(RestoreDC(dc, 5));
         EXPECT_TRUE(RestoreDC(dc, -1));
       },
       {{33, 8}, {33, 8}, {33, 8}, {34, 12, Word(-2)}, {34, 12, Word(-1)}},
       kNothing},
      // The region data: its header (32 bytes, rects, one, 16 bytes, the
      // box) and its rects.
      {"SelectClipRgn",
       [](HDC dc) {
         const HRGN region = CreateRectRgn(1, 2, 3, 4);
         EXPECT_EQ(SelectClipRgn(dc, region), SIMPLEREGION);
         RECT box{};
         GetClipBox(dc, &box);
         EXPECT_EQ(box.right, 3);
         EXPECT_EQ(SelectClipRgn(dc, 0), SIMPLEREGION);
         DeleteObject(region);
       },
       {{75, 64, 48, 5, 32, 1, 1, 16, 1, 2, 3, 4, 1, 2, 3, 4}, {75, 16, 0, 5}},
       kNothing},
      {"RealizePalette", [](HDC dc) { EXPECT_EQ(RealizePalette(dc), 0u); }, {{52, 8}}, kNothing},
  });
}

TEST_F(MetafileRecordCallsTest, LinesAndShapesRecordTheirPointsAndTheirPixels) {
  const auto regionCall = [](std::function<void(HDC, HRGN)> paint) {
    return [paint](HDC dc) {
      const HRGN region = CreateRectRgn(1, 1, 3, 2);
      paint(dc, region);
      DeleteObject(region);
    };
  };
  // The region data of the rect (1, 1)-(3, 2).
#define REGION 32, 1, 1, 16, 1, 1, 3, 2, 1, 1, 3, 2
  Check({
      {"LineTo", [](HDC dc) { EXPECT_TRUE(LineTo(dc, 3, 4)); }, {{54, 16, 3, 4}}, {0, 0, 3, 4}},
      // A pen of width 5 reaches 2 pixels past the path.
      {"LineTo with a wide pen",
       [](HDC dc) {
         const HPEN pen = CreatePen(PS_SOLID, 5, 0);
         SelectObject(dc, pen);
         MoveToEx(dc, 10, 10, nullptr);
         EXPECT_TRUE(LineTo(dc, 20, 10));
         SelectObject(dc, GetStockObject(BLACK_PEN));
         DeleteObject(pen);
       },
       {{27, 16, 10, 10}, {54, 16, 20, 10}, {37, 12, 0x80000007}, {40, 12, 1}},
       {8, 8, 22, 12},
       2},
      {"Polyline of 16-bit points",
       [](HDC dc) {
         const POINT points[] = {{1, 2}, {300, -4}, {5, 6}};
         EXPECT_TRUE(Polyline(dc, points, 3));
       },
       {{87, 40, 1, Word(-4), 300, 6, 3, Pair16(1, 2), Pair16(300, -4), Pair16(5, 6)}},
       {1, -4, 300, 6}},
      {"Polyline past 16 bits",
       [](HDC dc) {
         const POINT points[] = {{0, 0}, {70000, 1}};
         EXPECT_TRUE(Polyline(dc, points, 2));
       },
       {{4, 44, 0, 0, 70000, 1, 2, 0, 0, 70000, 1}},
       {0, 0, 70000, 1}},
      {"Polygon of 16-bit points",
       [](HDC dc) {
         const POINT points[] = {{0, 0}, {6, 0}, {0, 6}};
         EXPECT_TRUE(Polygon(dc, points, 3));
       },
       {{86, 40, 0, 0, 6, 6, 3, Pair16(0, 0), Pair16(6, 0), Pair16(0, 6)}},
       {0, 0, 6, 6}},
      {"Polygon past 16 bits",
       [](HDC dc) {
         const POINT points[] = {{0, 0}, {0, 40000}, {5, 5}};
         EXPECT_TRUE(Polygon(dc, points, 3));
       },
       {{3, 52, 0, 0, 5, 40000, 3, 0, 0, 0, 40000, 5, 5}},
       {0, 0, 5, 40000}},
      {"Rectangle", [](HDC dc) { EXPECT_TRUE(Rectangle(dc, 1, 2, 5, 6)); }, {{43, 24, 1, 2, 5, 6}}, {1, 2, 4, 5}},
      {"Ellipse, a stock pen",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_PEN));
         EXPECT_TRUE(Ellipse(dc, 8, 8, 0, 0));
       },
       {{37, 12, 0x80000008}, {42, 24, 8, 8, 0, 0}},
       {0, 0, 7, 7}},
      {"RoundRect",
       [](HDC dc) { EXPECT_TRUE(RoundRect(dc, 0, 0, 8, 8, 3, 4)); },
       {{44, 32, 0, 0, 8, 8, 3, 4}},
       {0, 0, 7, 7}},
      {"Arc",
       [](HDC dc) { EXPECT_TRUE(Arc(dc, 0, 0, 8, 8, 8, 4, 0, 4)); },
       {{45, 40, 0, 0, 8, 8, 8, 4, 0, 4}},
       {0, 0, 7, 7}},
      {"Arc with a null pen draws nothing",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_PEN));
         EXPECT_TRUE(Arc(dc, 0, 0, 8, 8, 8, 4, 0, 4));
       },
       {{37, 12, 0x80000008}, {45, 40, 0, 0, 8, 8, 8, 4, 0, 4}},
       kNothing},
      {"Pie",
       [](HDC dc) { EXPECT_TRUE(Pie(dc, 0, 0, 8, 8, 8, 4, 0, 4)); },
       {{47, 40, 0, 0, 8, 8, 8, 4, 0, 4}},
       {0, 0, 7, 7}},
      // A blit without a source: bounds, the rect, the operation, a source
      // origin, transform, background colour, colour use and no bitmap.
      {"PatBlt",
       [](HDC dc) { EXPECT_TRUE(PatBlt(dc, 1, 2, 3, 4, PATCOPY)); },
       {{76, 100, 1, 2, 3, 5, 1, 2, 3, 4, 0xF00021, 0, 0, IDENTITY, 0, 0, 0, 0, 0, 0}},
       {1, 2, 3, 5}},
      {"InvertRect",
       [](HDC dc) {
         const RECT rect{1, 2, 4, 6};
         EXPECT_TRUE(InvertRect(dc, &rect));
       },
       {{76, 100, 1, 2, 3, 5, 1, 2, 3, 4, 0x550009, 0, 0, IDENTITY, 0, 0, 0, 0, 0, 0}},
       {1, 2, 3, 5}},
      {"SetPixelV",
       [](HDC dc) { EXPECT_TRUE(SetPixelV(dc, 7, 8, RGB(1, 2, 3))); },
       {{15, 20, 7, 8, 0x030201}},
       {7, 8, 7, 8}},
      {"FillRgn, a stock brush",
       regionCall([](HDC dc, HRGN r) { EXPECT_TRUE(FillRgn(dc, r, GetStockObject(BLACK_BRUSH))); }),
       {{71, 80, 1, 1, 2, 1, 48, 0x80000004, REGION}},
       {1, 1, 2, 1}},
      {"FillRgn, a brush of its own then deleted",
       regionCall([](HDC dc, HRGN r) {
         const HBRUSH brush = CreateSolidBrush(RGB(9, 8, 7));
         EXPECT_TRUE(FillRgn(dc, r, brush));
         EXPECT_TRUE(DeleteObject(brush));
       }),
       {{39, 24, 1, 0, 0x070809, 0}, {71, 80, 1, 1, 2, 1, 48, 1, REGION}, {40, 12, 1}},
       {1, 1, 2, 1}},
      {"FrameRgn",
       regionCall([](HDC dc, HRGN r) { EXPECT_TRUE(FrameRgn(dc, r, GetStockObject(GRAY_BRUSH), 1, 2)); }),
       {{72, 88, 1, 1, 2, 1, 48, 0x80000002, 1, 2, REGION}},
       {1, 1, 2, 1}},
      {"PaintRgn",
       regionCall([](HDC dc, HRGN r) { EXPECT_TRUE(PaintRgn(dc, r)); }),
       {{74, 76, 1, 1, 2, 1, 48, REGION}},
       {1, 1, 2, 1}},
      {"InvertRgn",
       regionCall([](HDC dc, HRGN r) { EXPECT_TRUE(InvertRgn(dc, r)); }),
       {{73, 76, 1, 1, 2, 1, 48, REGION}},
       {1, 1, 2, 1}},
  });
#undef REGION
}

// A 2 x 2 source of four colours.
class Source : public gdi_test_kit::Canvas {
 public:
  Source() : Canvas(2, 2) {
    Set(0, 0, 0x112233);
    Set(1, 0, 0x445566);
    Set(0, 1, 0x778899);
    Set(1, 1, 0xAABBCC);
  }
};

// Each record below: type, size, bounds, destination, raster operation,
// then the source (origin, transform, background colour, colour use, the
// places and sizes of its header and rows; stretched, its extent), then
// the DIB's header and rows.
TEST_F(MetafileRecordCallsTest, BlitsCarryTheSourcePixelsTheyRead) {
  // 40-byte headers of bottom-up DIBs of 32 bits.
#define DIB32(w, h) 40, w, h, Pair16(1, 32), 0, (w) * (h)*4, 0, 0, 0, 0
  // clang-format off
  Check({
      {"BitBlt",
       [](HDC dc) {
         Source source;
         EXPECT_TRUE(BitBlt(dc, 5, 6, 2, 2, source.dc(), 0, 0, SRCCOPY));
       },
       {{76, 156, 5, 6, 6, 7, 5, 6, 2, 2, 0xCC0020,
         0, 0, IDENTITY, 0xFFFFFF, 0, 100, 40, 140, 16,
         DIB32(2, 2), 0x778899, 0xAABBCC, 0x112233, 0x445566}},
       {5, 6, 6, 7}},
      // Of the source rect (-1, 1)-(2, 2) the bitmap holds (0, 1)-(2, 2):
      // the source's origin lies one pixel left of the DIB.
      {"BitBlt reads only the source inside its bitmap",
       [](HDC dc) {
         Source source;
         EXPECT_TRUE(BitBlt(dc, 0, 0, 3, 1, source.dc(), -1, 1, SRCCOPY));
       },
       {{76, 148, 0, 0, 2, 0, 0, 0, 3, 1, 0xCC0020,
         Word(-1), 0, IDENTITY, 0xFFFFFF, 0, 100, 40, 140, 8,
         DIB32(2, 1), 0x778899, 0xAABBCC}},
       {0, 0, 2, 0}},
      {"BitBlt wholly outside its source draws nothing",
       [](HDC dc) {
         Source source;
         EXPECT_TRUE(BitBlt(dc, 0, 0, 2, 2, source.dc(), 5, 5, SRCCOPY));
       },
       {},
       kNothing},
      {"StretchBlt",
       [](HDC dc) {
         Source source;
         EXPECT_TRUE(StretchBlt(dc, 0, 0, 4, 4, source.dc(), 0, 0, 2, 2, SRCCOPY));
       },
       {{77, 164, 0, 0, 3, 3, 0, 0, 4, 4, 0xCC0020,
         0, 0, IDENTITY, 0xFFFFFF, 0, 108, 40, 148, 16, 2, 2,
         DIB32(2, 2), 0x778899, 0xAABBCC, 0x112233, 0x445566}},
       {0, 0, 3, 3}},
      {"BitBlt of an operation without a source",
       [](HDC dc) {
         Source source;
         EXPECT_TRUE(BitBlt(dc, 1, 2, 3, 4, source.dc(), 0, 0, PATINVERT));
       },
       {{76, 100, 1, 2, 3, 5, 1, 2, 3, 4, 0x5A0049,
         0, 0, IDENTITY, 0, 0, 0, 0, 0, 0}},
       {1, 2, 3, 5}},
      // A one-bit source takes the recording context's colours: white the
      // background (blue), black the text (red).
      {"BitBlt from a one-bit source",
       [](HDC dc) {
         const uint8_t row[2] = {0x80, 0x00};
         const HBITMAP bitmap = CreateBitmap(2, 1, 1, 1, row);
         const HDC source = CreateCompatibleDC(0);
         const HGDIOBJ old = SelectObject(source, bitmap);
         SetTextColor(dc, RGB(255, 0, 0));
         SetBkColor(dc, RGB(0, 0, 255));
         EXPECT_TRUE(BitBlt(dc, 0, 0, 2, 1, source, 0, 0, SRCCOPY));
         SelectObject(source, old);
         DeleteDC(source);
         DeleteObject(bitmap);
       },
       {{24, 12, 0x0000FF},
        {25, 12, 0xFF0000},
        {76, 148, 0, 0, 1, 0, 0, 0, 2, 1, 0xCC0020,
         0, 0, IDENTITY, 0xFFFFFF, 0, 100, 40, 140, 8,
         DIB32(2, 1), 0x0000FF, 0xFF0000}},
       {0, 0, 1, 0}},
      // After the source's fields, the mask's origin, colour use and the
      // places and sizes of its header and rows; the mask is a one-bit DIB
      // of black and white after the source's.
      {"MaskBlt",
       [](HDC dc) {
         Source source;
         const uint8_t rows[4] = {0x80, 0x00, 0x40, 0x00};
         const HBITMAP mask = CreateBitmap(2, 2, 1, 1, rows);
         EXPECT_TRUE(MaskBlt(dc, 1, 1, 2, 2, source.dc(), 0, 0, mask, 0, 0, 0xF0CC0020));
         DeleteObject(mask);
       },
       {{78, 240, 1, 1, 2, 2, 1, 1, 2, 2, 0xF0CC0020,
         0, 0, IDENTITY, 0xFFFFFF, 0, 128, 40, 168, 16,
         0, 0, 0, 184, 48, 232, 8,
         DIB32(2, 2), 0x778899, 0xAABBCC, 0x112233, 0x445566,
         40, 2, 2, Pair16(1, 1), 0, 8, 0, 0, 0, 0, 0, 0xFFFFFF, 0x40, 0x80}},
       {1, 1, 2, 2}},
      // The blend function's four bytes in place of the operation; the
      // fourth byte of a pixel is its alpha.
      {"AlphaBlend",
       [](HDC dc) {
         gdi_test_kit::Canvas source(1, 1);
         source.surface().Row(0)[0] = 0x80112233;
         EXPECT_TRUE(AlphaBlend(dc, 2, 3, 4, 5, source.dc(), 0, 0, 1, 1, {AC_SRC_OVER, 0, 200, AC_SRC_ALPHA}));
       },
       {{114, 152, 2, 3, 5, 7, 2, 3, 4, 5, 200 << 16 | 1 << 24,
         0, 0, IDENTITY, 0xFFFFFF, 0, 108, 40, 148, 4, 1, 1,
         DIB32(1, 1), 0x80112233}},
       {2, 3, 5, 7}},
      // Bounds, the destination's origin, the source rect, the places and
      // sizes of the header and rows, colour use, the operation, the
      // destination's extent; the caller's header and rows as they are.
      {"StretchDIBits",
       [](HDC dc) {
         dib_bytes::Fields fields;
         fields.width = 2;
         fields.height = 1;
         fields.bitCount = 24;
         const dib_bytes::Bytes info = dib_bytes::InfoHeader(fields);
         const uint8_t bits[8] = {1, 2, 3, 4, 5, 6, 0, 0};
         EXPECT_EQ(StretchDIBits(dc, 1, 2, 4, 2, 0, 0, 2, 1, bits, 8, reinterpret_cast<const BITMAPINFO *>(info.data()),
                                 info.size(), DIB_RGB_COLORS, SRCCOPY),
                   1);
       },
       {{81, 128, 1, 2, 4, 3, 1, 2, 0, 0, 2, 1, 80, 40, 120, 8, 0, 0xCC0020, 4, 2,
         40, 2, 1, Pair16(1, 24), 0, 0, 2835, 2835, 0, 0, 0x04030201, 0x0605}},
       {1, 2, 4, 3}},
      // The record counts the source's rows as the image does: the top row
      // of a bottom-up image of two is its row 1, of a top-down one row 0.
      {"StretchDIBits of the top row",
       [](HDC dc) {
         const uint8_t bits[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
         for (int32_t height : {2, -2}) {
           dib_bytes::Fields fields;
           fields.width = 2;
           fields.height = height;
           fields.bitCount = 24;
           const dib_bytes::Bytes info = dib_bytes::InfoHeader(fields);
           EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, 16,
                                   reinterpret_cast<const BITMAPINFO *>(info.data()), info.size(), DIB_RGB_COLORS,
                                   SRCCOPY),
                     1);
         }
       },
       {{81, 136, 0, 0, 1, 0, 0, 0, 0, 1, 2, 1, 80, 40, 120, 16, 0, 0xCC0020, 2, 1,
         40, 2, 2, Pair16(1, 24), 0, 0, 2835, 2835, 0, 0, 0x04030201, 0x0605, 0x0A090807, 0x0C0B},
        {81, 136, 0, 0, 1, 0, 0, 0, 0, 0, 2, 1, 80, 40, 120, 16, 0, 0xCC0020, 2, 1,
         40, 2, Word(-2), Pair16(1, 24), 0, 0, 2835, 2835, 0, 0, 0x04030201, 0x0605, 0x0A090807, 0x0C0B}},
       {0, 0, 1, 0}},
  });
  // clang-format on
#undef DIB32
}

class MetafileRecordTextTest : public MetafileRecordCallsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zrtest::PinTestFonts());
    MetafileRecordCallsTest::SetUp();
  }
};

TEST_F(MetafileRecordTextTest, TextCarriesItsUnitsAndTheAdvancesItWasLaidOutWith) {
  // "ZrTest": A and i advance 6 and 2, capitals stand seven rows on the
  // baseline of a 10-pixel cell (ascent 8).
  LOGFONTA request{};
  request.lfHeight = 10;
  std::strcpy(request.lfFaceName, "ZrTest");
  const HFONT font = CreateFontIndirectA(&request);
  // Hundredths of a millimetre a pixel: 270933 micrometres over 1024
  // pixels, 203200 over 768.
  const uint32_t x = FloatWord(270933.0f / 10240.0f), y = FloatWord(203200.0f / 7680.0f);
  // The font selected (its records not checked) and the character extra
  // set (which has no record), then the calls.
  const auto text = [font](int extra, std::function<void(HDC)> calls) {
    return [font, extra, calls](HDC dc) {
      SelectObject(dc, font);
      SetTextCharacterExtra(dc, extra);
      calls(dc);
    };
  };
  const RECT clip{0, 0, 4, 6}, opaque{20, 20, 22, 23};
  Check({
      // Advances 6 + 1 and 2 + 1; an opaque background fills the cell
      // (1, 2)-(11, 12).
      {"ExtTextOutA",
       text(1, [](HDC dc) { EXPECT_TRUE(ExtTextOutA(dc, 1, 2, 0, nullptr, "Ai", 2, nullptr)); }),
       {{84, 88, 1, 2, 10, 11, 1, x, y, 1, 2, 2, 76, 0, 0, 0, 0, 0, 80, Pair16('A', 'i'), 7, 3}},
       {1, 2, 10, 11},
       2},
      {"ExtTextOutA with advances",
       text(1,
            [](HDC dc) {
              const int dx[2] = {3, 5};
              EXPECT_TRUE(ExtTextOutA(dc, 1, 2, 0, nullptr, "Ai", 2, dx));
            }),
       {{84, 88, 1, 2, 10, 11, 1, x, y, 1, 2, 2, 76, 0, 0, 0, 0, 0, 80, Pair16('A', 'i'), 4, 6}},
       {1, 2, 10, 11},
       2},
      // Transparent: the glyphs alone, A's (1, 3)-(6, 10) and i's
      // (8, 3)-(9, 10), cut by the clipping rect.
      {"ExtTextOutW clipped",
       text(1,
            [&clip](HDC dc) {
              SetBkMode(dc, TRANSPARENT);
              EXPECT_TRUE(ExtTextOutW(dc, 1, 2, ETO_CLIPPED, &clip, u"Ai", 2, nullptr));
            }),
       {{18, 12, 1}, {84, 88, 1, 3, 3, 5, 1, x, y, 1, 2, 2, 76, 4, 0, 0, 4, 6, 80, Pair16('A', 'i'), 7, 3}},
       {1, 3, 3, 5},
       2},
      {"ExtTextOutA with an opaque rect",
       text(1,
            [&opaque](HDC dc) {
              SetBkMode(dc, TRANSPARENT);
              EXPECT_TRUE(ExtTextOutA(dc, 1, 2, ETO_OPAQUE, &opaque, "Ai", 2, nullptr));
            }),
       {{18, 12, 1}, {84, 88, 1, 3, 21, 22, 1, x, y, 1, 2, 2, 76, 2, 20, 20, 22, 23, 80, Pair16('A', 'i'), 7, 3}},
       {1, 3, 21, 22},
       2},
      {"options that need a rect, without one",
       text(1, [](HDC dc) { EXPECT_TRUE(ExtTextOutA(dc, 1, 2, ETO_OPAQUE | ETO_CLIPPED, nullptr, "Ai", 2, nullptr)); }),
       {{84, 88, 1, 2, 10, 11, 1, x, y, 1, 2, 2, 76, 0, 0, 0, 0, 0, 80, Pair16('A', 'i'), 7, 3}},
       {1, 2, 10, 11},
       2},
      // A character the face lacks is its default one, the space: advance
      // 4, on the first unit of its pair.
      {"a character of two units",
       text(0, [](HDC dc) { EXPECT_TRUE(ExtTextOutW(dc, 1, 2, 0, nullptr, u"A\xD83D\xDE00", 3, nullptr)); }),
       {{84, 96, 1, 2, 10, 11, 1, x, y, 1, 2, 3, 76, 0, 0, 0, 0, 0, 84, Pair16('A', 0xD83D), Pair16(0xDE00, 0),
         6,  4,  0}},
       {1, 2, 10, 11},
       2},
  });
  DeleteObject(font);
}
}  // namespace metafile_record_calls_test
