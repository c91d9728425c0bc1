// Recording and playing back: each sequence of calls is made directly on a
// memory context and recorded into a file; the metafile, read back from
// the file and from its bytes, played at its frame's size onto a second
// memory context must give exactly the same pixels, and so must the
// metafile recorded by playing it into another recording context. Played
// into twice its
// frame, a picture lands where anisotropic mapping puts it; the palette it
// carries reads back.
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/fonts.h"
#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/metafile/metafile_test_kit.h"
#include "tests/support/emf_writer.h"
#include "tests/support/test_fonts.h"
#include "tests/support/text_picture.h"

namespace metafile_record_round_trip_test {
using namespace platform;
using gdi_test_kit::Canvas;
using metafile_test_kit::BitsOf;
using metafile_test_kit::TempFolder;

// Runs tables of named drawing lambdas through one checker, Check, which draws each of them onto a
// canvas and into a metafile and compares the results pixel by pixel. The lambdas read bitmaps and
// fonts from one Sources, which outlives them, and make further objects themselves, mostly through
// Using, so that creation, selection and deletion fall inside the recording. FrameRect turns a
// metafile's header back into pixels, which lets Check play without scaling. The last three tests
// leave Check aside and look at a scaled picture, at the records themselves and at the stored
// palette entries.
constexpr int kWidth = 64, kHeight = 48;

// What the sequences draw from: a colour source, a one-bit source, a mask,
// a source of premultiplied pixels, device-independent bitmaps, a pattern
// and fonts.
struct Sources {
  // All sequences of one Check share what is made here and only read it, so a sequence drawn twice
  // finds the same sources both times.
  Sources() : colour(8, 8), premultiplied(4, 4) {
    // Red grows with x, green with y, and blue follows x ^ y, so a shifted or flipped copy shows.
    // The pixel at (3, 5) is 0x60A060; the largest factors, 7 * 32 and 7 * 16, stay within a byte.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        colour.Set(x, y, uint32_t(x * 32) << 16 | uint32_t(y * 32) << 8 | uint32_t(x ^ y) * 16);
    // Alpha runs from 0 at (0, 0) to 3 * 80 + 3 * 5 = 255 at (3, 3), so the extremes and values
    // between them are all blended.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        // Premultiplied colours may not exceed their alpha; dividing alpha by 2, 3 and 4 keeps
        // that rule for every pixel. With a = 85 the channels are 42, 28 and 21.
        const uint32_t a = uint32_t(x * 80 + y * 5);
        premultiplied.surface().Row(y)[x] = a << 24 | (a / 2) << 16 | (a / 3) << 8 | a / 4;
      }
    // CreateBitmap takes rows padded to 16 bits: eight pixels fill the first byte of each pair and
    // the second is padding.
    const uint8_t checks[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xF0, 0, 0x0F, 0, 0xF0, 0, 0x0F, 0};
    mono = CreateBitmap(8, 8, 1, 1, checks);
    monoDc = CreateCompatibleDC(0);
    // The bitmap selected before is kept because the destructor must put it back: a bitmap still
    // selected into a context cannot be deleted.
    monoPrevious = SelectObject(monoDc, mono);
    const uint8_t maskRows[16] = {0xFF, 0, 0xC3, 0, 0x81, 0, 0x18, 0, 0x18, 0, 0x81, 0, 0xC3, 0, 0xFF, 0};
    mask = CreateBitmap(8, 8, 1, 1, maskRows);
    const uint8_t patternRows[16] = {0x81, 0, 0x42, 0, 0x24, 0, 0x18, 0, 0x18, 0, 0x24, 0, 0x42, 0, 0x81, 0};
    patternBitmap = CreateBitmap(8, 8, 1, 1, patternRows);
    LOGFONTA request{};
    request.lfHeight = 10;
    std::strcpy(request.lfFaceName, "ZrTest");
    zrTest = CreateFontIndirectA(&request);
    // The same request is changed and used again, so fields not set here carry over. A negative
    // height asks for a character height of 12, where the positive 10 above asked for a cell
    // height.
    request.lfHeight = -12;
    request.lfUnderline = 1;
    std::strcpy(request.lfFaceName, "Liberation Sans");
    sans = CreateFontIndirectA(&request);
    // A 3 x 2 image of 24 bits, bottom row first, and a 4 x 2 one of 8
    // bits whose rows index a table of four colours.
    dib_bytes::Fields fields;
    fields.width = 3;
    fields.height = 2;
    fields.bitCount = 24;
    info24 = dib_bytes::InfoHeader(fields);
    // Rows of a DIB are padded to four bytes: three pixels take 9 bytes and three more bring the
    // row to 12, so two rows make 24.
    rows24 = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 128, 128, 128, 0, 0, 0};
    // The height of 2 stays from the first image. Four one-byte pixels fill a row of 4 bytes
    // exactly, so these rows have no padding.
    fields.width = 4;
    fields.bitCount = 8;
    // The header's count has to match the four colours appended by PutTable below, and the indices
    // in the rows stay below it.
    fields.used = 4;
    info8 = dib_bytes::InfoHeader(fields);
    dib_bytes::PutTable(info8, {0x000000, 0xFF8000, 0x0080FF, 0x40C040});
    rows8 = {0, 1, 2, 3, 3, 2, 1, 0};
  }
  // The context lets go of the one-bit bitmap and is deleted before the bitmap itself. The two
  // canvases are members and go after this body has run.
  ~Sources() {
    SelectObject(monoDc, monoPrevious);
    DeleteDC(monoDc);
    for (HGDIOBJ o : {HGDIOBJ(mono), HGDIOBJ(mask), HGDIOBJ(patternBitmap), HGDIOBJ(zrTest), HGDIOBJ(sans)})
      DeleteObject(o);
  }
  // A view of the bytes, not a copy: the pointer is good only while the vector lives and is not
  // resized.
  const BITMAPINFO *Info(const dib_bytes::Bytes &info) const {
    return reinterpret_cast<const BITMAPINFO *>(info.data());
  }

  Canvas colour, premultiplied;
  HBITMAP mono = 0, mask = 0, patternBitmap = 0;
  HDC monoDc = 0;
  HGDIOBJ monoPrevious = 0;
  HFONT zrTest = 0, sans = 0;
  dib_bytes::Bytes info24, rows24, info8, rows8;
};

// Selects an object made for the sequence, and at the end the stock one
// back, deleting it: deleting is recorded too.
class Using {
 public:
  Using(HDC dc, HGDIOBJ object, HGDIOBJ stock) : dc_(dc), object_(object), stock_(stock) { SelectObject(dc, object); }
  // The stock object goes in first, since deleting an object that is still selected is refused. It
  // is the stock object given, not the one selected before, that stays in the context. Two of
  // these in one scope end in reverse order of declaration.
  ~Using() {
    SelectObject(dc_, stock_);
    DeleteObject(object_);
  }

 private:
  HDC dc_;
  HGDIOBJ object_, stock_;
};

// One named drawing. Check calls it twice, on a memory context and on a recording one, so it must
// draw the same each time and leave the sources as it found them; state it sets in the context
// need not be undone, as both contexts are new for each sequence.
struct Sequence {
  const char *name;
  std::function<void(HDC, const Sources &)> draw;
};

class MetafileRecordRoundTripTest : public metafile_test_kit::MetafileTest {
 protected:
  // The fonts are pinned before the base class sets up. If pinning fails, the assertion returns at
  // once and the base set-up is not run.
  void SetUp() override {
    ASSERT_TRUE(zrtest::PinTestFonts());
    MetafileTest::SetUp();
  }

  // The frame in pixels by the header's sizes, then the rect of that size
  // at its place: right and bottom one past the frame's.
  static RECT FrameRect(HENHMETAFILE metafile) {
    ENHMETAHEADER h{};
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a RECT does not allow.
    EXPECT_EQ(GetEnhMetaFileHeader(metafile, sizeof h, &h), sizeof h);
    const auto pixel = [](int32_t frame, int32_t device, int32_t micrometres) {
      // The frame is in hundredths of a millimetre, so times 10 gives micrometres. On a device of
      // 1920 pixels over 508000 micrometres, a frame edge at 1000 gives 1000 * 1920 * 10 / 508000
      // = 37.8, rounded to pixel 38. Working in double keeps the product from overflowing 32 bits.
      return int32_t(std::lround(double(frame) * device * 10 / micrometres));
    };
    return {pixel(h.rclFrame.left, h.szlDevice.cx, h.szlMicrometers.cx),
            pixel(h.rclFrame.top, h.szlDevice.cy, h.szlMicrometers.cy),
            pixel(h.rclFrame.right, h.szlDevice.cx, h.szlMicrometers.cx) + 1,
            pixel(h.rclFrame.bottom, h.szlDevice.cy, h.szlMicrometers.cy) + 1};
  }

  // For each sequence the direct drawing comes first and is the reference for three playbacks:
  // from the file, from the bytes and from a second recording. A failed ASSERT here returns from
  // the whole function, so the sequences after it are not run.
  void Check(const std::vector<Sequence> &sequences) {
    const Sources sources;
    TempFolder folder;
    const std::string file = folder.File("zr.emf");
    for (const Sequence &s : sequences) {
      SCOPED_TRACE(s.name);
      Canvas direct(kWidth, kHeight);
      s.draw(direct.dc(), sources);
      // The description is two strings ended by an empty one; the literal's own terminator
      // supplies the last zero. The file name is the same for each sequence, so the file has to be
      // read back before the next one is recorded.
      const HDC recording = CreateEnhMetaFileA(0, file.c_str(), nullptr, "test\0round trip\0");
      ASSERT_NE(recording, 0u);
      s.draw(recording, sources);
      const HENHMETAFILE recorded = CloseEnhMetaFile(recording);
      ASSERT_NE(recorded, 0u);
      const std::vector<uint8_t> bits = BitsOf(recorded);
      const struct {
        const char *from;
        HENHMETAFILE metafile;
      } readings[] = {{"the file", GetEnhMetaFileA(file.c_str())},
                      {"the bytes", SetEnhMetaFileBits(uint32_t(bits.size()), bits.data())}};
      // Both handles are opened before the first is played, and each is deleted after its own
      // comparison.
      for (const auto &reading : readings) {
        SCOPED_TRACE(reading.from);
        ASSERT_NE(reading.metafile, 0u);
        ExpectPlayedAsDrawn(reading.metafile, direct);
        EXPECT_TRUE(DeleteEnhMetaFile(reading.metafile));
      }
      // Played into another recording, as a picture drawn into a picture,
      // the metafile records the same picture again.
      SCOPED_TRACE("recorded again");
      // With no file name this recording is kept in memory, and with no frame given its frame
      // comes from what is drawn into it.
      const HDC again = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
      // The rect of the first metafile is used to play it here; the new one gets its own from its
      // own header when it is checked.
      const RECT rect = FrameRect(recorded);
      EXPECT_TRUE(PlayEnhMetaFile(again, recorded, &rect));
      const HENHMETAFILE replayed = CloseEnhMetaFile(again);
      ExpectPlayedAsDrawn(replayed, direct);
      EXPECT_TRUE(DeleteEnhMetaFile(replayed));
      // Deleted last, as it is the source of the second recording.
      EXPECT_TRUE(DeleteEnhMetaFile(recorded));
    }
  }

  // Played at its frame's size onto a new canvas, the metafile gives the
  // pixels drawn directly.
  static void ExpectPlayedAsDrawn(HENHMETAFILE metafile, const Canvas &direct) {
    // A new canvas of the same size as the direct one, so whatever the metafile fails to draw
    // keeps the starting colour and shows as a difference.
    Canvas played(kWidth, kHeight);
    const RECT rect = FrameRect(metafile);
    EXPECT_TRUE(PlayEnhMetaFile(played.dc(), metafile, &rect));
    ExpectSamePixels(direct, played);
  }

  static void ExpectSamePixels(const Canvas &direct, const Canvas &played) {
    // Both canvases must have the same size: the loop is bounded by the first one's pixels and
    // reads the second at the same index.
    const std::vector<uint32_t> a = direct.Pixels(), b = played.Pixels();
    size_t differ = 0, first = a.size();
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && differ++ == 0) first = i;
    // Index 130 is reported as (130 % 64, 130 / 64) = (2, 2). The remainders on the subscripts
    // keep them in range even for the starting value of first, which is the size itself.
    EXPECT_EQ(differ, 0u) << "pixels differ, the first at (" << first % kWidth << ", " << first / kWidth << "): drawn "
                          << std::hex << a[first % a.size()] << ", played " << b[first % b.size()];
  }
};

TEST_F(MetafileRecordRoundTripTest, LinesShapesAndTheirState) {
  Check({
      {"lines",
       [](HDC dc, const Sources &) {
         Using pen(dc, CreatePen(PS_DASH, 1, RGB(255, 0, 0)), GetStockObject(BLACK_PEN));
         MoveToEx(dc, 2, 3, nullptr);
         LineTo(dc, 60, 20);
         const POINT path[] = {{5, 40}, {20, 10}, {35, 44}, {50, 12}};
         Polyline(dc, path, 4);
       }},
      {"wide pens under raster operations",
       [](HDC dc, const Sources &) {
         const LOGBRUSH blue{BS_SOLID, RGB(0, 0, 255), 0};
         {
           // The inner scope ends before the raster operation changes, so this pen is put away and
           // deleted in the middle of the recording and a second pen is made after it.
           Using pen(dc, ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 3, &blue, 0, nullptr), GetStockObject(BLACK_PEN));
           MoveToEx(dc, 4, 4, nullptr);
           LineTo(dc, 58, 30);
         }
         // Cyan 0x00FFFF combined by XOR gives red 0xFF0000 on the white canvas and green 0x00FF00
         // where it crosses the blue line, so the result depends on what was drawn before.
         SetROP2(dc, R2_XORPEN);
         Using pen(dc, CreatePen(PS_SOLID, 5, RGB(0, 255, 255)), GetStockObject(BLACK_PEN));
         const POINT path[] = {{6, 40}, {30, 6}, {56, 40}};
         Polyline(dc, path, 3);
       }},
      {"polygons and fill modes",
       [](HDC dc, const Sources &) {
         Using brush(dc, CreateSolidBrush(RGB(0, 128, 0)), GetStockObject(WHITE_BRUSH));
         // The five edges cross each other: winding fills the middle of the star, while alternate
         // leaves it out.
         const POINT star[] = {{30, 2}, {40, 40}, {4, 14}, {56, 14}, {20, 40}};
         SetPolyFillMode(dc, WINDING);
         Polygon(dc, star, 5);
         SetPolyFillMode(dc, ALTERNATE);
         // A window origin of (-4, -4) moves the second star by (4, 4): its point (30, 2) lands on
         // (34, 6), partly over the first.
         SetWindowOrgEx(dc, -4, -4, nullptr);
         Polygon(dc, star, 5);
       }},
      {"shapes, dashed pens on an opaque background",
       [](HDC dc, const Sources &) {
         Using pen(dc, CreatePen(PS_DOT, 1, RGB(0, 0, 0)), GetStockObject(BLACK_PEN));
         Using brush(dc, CreateSolidBrush(RGB(255, 200, 0)), GetStockObject(WHITE_BRUSH));
         // While the background mode is opaque, the gaps of the dotted pen are painted in this
         // blue; after the switch to TRANSPARENT below they are left alone.
         SetBkColor(dc, RGB(0, 0, 255));
         Rectangle(dc, 2, 2, 20, 16);
         RoundRect(dc, 24, 2, 44, 20, 8, 6);
         Ellipse(dc, 46, 2, 62, 22);
         SetBkMode(dc, TRANSPARENT);
         // Arcs run counterclockwise from the first radial point to the second. This one goes from
         // the right over the top to the left; the pie after it starts at the right and ends at
         // the top, a quarter.
         Arc(dc, 2, 24, 22, 46, 22, 30, 2, 30);
         Pie(dc, 26, 24, 46, 46, 46, 35, 36, 24);
         SelectObject(dc, GetStockObject(NULL_BRUSH));
         Ellipse(dc, 48, 26, 62, 40);
       }},
      {"a pattern brush at an origin",
       [](HDC dc, const Sources &s) {
         Using brush(dc, CreatePatternBrush(s.patternBitmap), GetStockObject(WHITE_BRUSH));
         // The brush is made before these colours are set: a one-bit pattern takes the context's
         // colours when it paints, clear bits the text colour and set bits the background colour.
         SetTextColor(dc, RGB(200, 0, 0));
         SetBkColor(dc, RGB(0, 200, 200));
         // The pattern's pixel (0, 0) falls on x = 3, 11, 19 and y = 1, 9, 17, so tiling does not
         // start at the corner of the painted rects.
         SetBrushOrgEx(dc, 3, 1, nullptr);
         PatBlt(dc, 2, 2, 30, 20, PATCOPY);
         SelectObject(dc, GetStockObject(NULL_PEN));
         Rectangle(dc, 34, 4, 60, 40);
       }},
      {"painted rects, pixels and stock objects",
       [](HDC dc, const Sources &) {
         SelectObject(dc, GetStockObject(GRAY_BRUSH));
         PatBlt(dc, 2, 2, 40, 20, PATCOPY);
         // XOR with the same grey gives black where this overlaps the first rect, (10, 10) to (42,
         // 22), and 0x7F7F7F on white.
         PatBlt(dc, 10, 10, 40, 30, PATINVERT);
         PatBlt(dc, 50, 2, 10, 10, BLACKNESS);
         const RECT r{20, 30, 60, 46};
         InvertRect(dc, &r);
         PatBlt(dc, 4, 30, 10, 10, DSTINVERT);
         // Twenty single pixels from (2, 44) up to (59, 25); the last has red 228 and green 27, so
         // no channel leaves its range.
         for (int i = 0; i < 20; ++i) SetPixelV(dc, 2 + 3 * i, 44 - i, RGB(i * 12, 255 - i * 12, 0));
         SelectObject(dc, GetStockObject(NULL_PEN));
         SelectObject(dc, GetStockObject(DKGRAY_BRUSH));
         Ellipse(dc, 40, 20, 60, 40);
       }},
      {"regions",
       [](HDC dc, const Sources &) {
         const HRGN region = CreateRectRgn(4, 4, 30, 20), other = CreateEllipticRgn(20, 10, 50, 40);
         // The result replaces one of its own sources. What remains is the rectangle and the
         // ellipse without their common part.
         CombineRgn(region, region, other, RGN_XOR);
         const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
         FillRgn(dc, region, red);
         FrameRgn(dc, other, GetStockObject(BLACK_BRUSH), 2, 3);
         // The region is moved after it was framed: the frame must play back at the old place and
         // the painting below at the new one.
         OffsetRgn(other, 10, 4);
         SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
         SetROP2(dc, R2_MASKPEN);
         PaintRgn(dc, other);
         InvertRgn(dc, region);
         DeleteObject(red);
         DeleteObject(region);
         DeleteObject(other);
       }},
      {"clip regions and saved states",
       [](HDC dc, const Sources &) {
         // Selecting a clip region copies it, so both handles stay with the sequence and are
         // deleted at its end.
         const HRGN clip = CreateEllipticRgn(4, 4, 44, 40), band = CreateRectRgn(0, 20, 64, 30);
         Using brush(dc, CreateSolidBrush(RGB(0, 0, 200)), GetStockObject(WHITE_BRUSH));
         SaveDC(dc);
         SelectClipRgn(dc, clip);
         Rectangle(dc, 0, 0, 64, 48);
         SaveDC(dc);
         SelectClipRgn(dc, band);
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         Ellipse(dc, 10, 10, 60, 46);
         // A positive number names a saved level, not a step back: both states are dropped at
         // once, and the context returns to the first, which has no clip region and the blue
         // brush.
         RestoreDC(dc, 1);
         Using pen(dc, CreatePen(PS_SOLID, 3, RGB(0, 160, 0)), GetStockObject(BLACK_PEN));
         MoveToEx(dc, 0, 47, nullptr);
         LineTo(dc, 63, 0);
         SelectClipRgn(dc, band);
         SelectClipRgn(dc, 0);
         // Runs along the top row from (63, 0), outside the band of rows 20 to 29, so it appears
         // only if the null region really took the clipping away.
         LineTo(dc, 0, 0);
         DeleteObject(clip);
         DeleteObject(band);
       }},
      {"anisotropic mapping",
       [](HDC dc, const Sources &) {
         // The mode comes first, because the extents have no effect in the default one. Here x
         // goes to 2 + (x - 10) * 25 / 10 and y to 3 + (y - 5) * 15 / 10, which puts the rectangle
         // on (2, 3) to (27, 18) and makes the pen of 2 units 5 pixels wide.
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowOrgEx(dc, 10, 5, nullptr);
         SetWindowExtEx(dc, 10, 10, nullptr);
         SetViewportOrgEx(dc, 2, 3, nullptr);
         SetViewportExtEx(dc, 25, 15, nullptr);
         Using pen(dc, CreatePen(PS_SOLID, 2, RGB(128, 0, 128)), GetStockObject(BLACK_PEN));
         Using brush(dc, CreateSolidBrush(RGB(0, 200, 100)), GetStockObject(WHITE_BRUSH));
         Rectangle(dc, 10, 5, 20, 15);
         Ellipse(dc, 22, 6, 33, 30);
         MoveToEx(dc, 10, 30, nullptr);
         LineTo(dc, 33, 12);
       }},
      // Coordinates past 16 bits, mapped down to the canvas.
      {"points past 16 bits",
       [](HDC dc, const Sources &) {
         SetMapMode(dc, MM_ANISOTROPIC);
         // 100000 units become 50 pixels across and 40 down: (90000, 20000) lands on (45, 8). A
         // signed 16-bit coordinate ends at 32767, so these points need records with 32-bit ones.
         SetWindowExtEx(dc, 100000, 100000, nullptr);
         SetViewportExtEx(dc, 50, 40, nullptr);
         const POINT points[] = {{4000, 4000}, {90000, 20000}, {40000, 96000}};
         Polygon(dc, points, 3);
         const POINT line[] = {{0, 90000}, {100000, 0}};
         Polyline(dc, line, 2);
       }},
  });
}

TEST_F(MetafileRecordRoundTripTest, BlitsAndBitmaps) {
  Check({
      {"BitBlt under raster operations",
       [](HDC dc, const Sources &s) {
         // The brush matters to the operations below that combine a pattern with the source or the
         // destination.
         SelectObject(dc, GetStockObject(GRAY_BRUSH));
         BitBlt(dc, 2, 2, 8, 8, s.colour.dc(), 0, 0, SRCCOPY);
         BitBlt(dc, 6, 6, 8, 8, s.colour.dc(), 0, 0, SRCINVERT);
         BitBlt(dc, 20, 2, 8, 8, s.colour.dc(), 0, 0, MERGEPAINT);
         BitBlt(dc, 30, 2, 8, 8, s.colour.dc(), 0, 0, 0x00B8074A);   // pattern where the source is set
         BitBlt(dc, 40, 2, 12, 12, s.colour.dc(), -2, -3, SRCCOPY);  // partly outside the source
         BitBlt(dc, 2, 20, 8, 8, s.colour.dc(), 0, 0, PATINVERT);
       }},
      {"StretchBlt",
       [](HDC dc, const Sources &s) {
         StretchBlt(dc, 2, 2, 24, 16, s.colour.dc(), 0, 0, 8, 8, SRCCOPY);
         // Applies to the two stretches after it, while the first one runs in the default mode.
         // The next call shrinks 7 columns to 5 and grows 6 rows to 7.
         SetStretchBltMode(dc, COLORONCOLOR);
         StretchBlt(dc, 30, 2, 5, 7, s.colour.dc(), 1, 1, 7, 6, SRCAND);
         StretchBlt(dc, 30, 20, 30, 20, s.colour.dc(), 4, 4, 8, 8, SRCCOPY);  // half outside the source
       }},
      {"a one-bit source in the context's colours",
       [](HDC dc, const Sources &s) {
         // A one-bit source has no colours of its own here: its clear bits take the destination's
         // text colour and its set bits the destination's background colour.
         SetTextColor(dc, RGB(255, 0, 0));
         SetBkColor(dc, RGB(0, 0, 255));
         BitBlt(dc, 2, 2, 8, 8, s.monoDc, 0, 0, SRCCOPY);
         StretchBlt(dc, 12, 2, 16, 16, s.monoDc, 0, 0, 8, 8, SRCPAINT);
       }},
      {"MaskBlt",
       [](HDC dc, const Sources &s) {
         SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
         // One value carries two raster operations: the low three bytes hold the one for set mask
         // pixels, the top byte the one for clear mask pixels.
         MaskBlt(dc, 2, 2, 8, 8, s.colour.dc(), 0, 0, s.mask, 0, 0, 0xF0CC0020);
         MaskBlt(dc, 20, 4, 8, 8, s.colour.dc(), 0, 0, s.mask, 2, 1, 0xAACC0020);  // the mask partly outside
         MaskBlt(dc, 30, 4, 8, 8, s.monoDc, 0, 0, s.mask, 0, 0, 0x55660046);
       }},
      {"AlphaBlend",
       [](HDC dc, const Sources &s) {
         // On black, what the blend leaves of the destination adds nothing, so the pixels show the
         // weighted source alone.
         PatBlt(dc, 0, 0, 64, 48, BLACKNESS);
         AlphaBlend(dc, 2, 2, 4, 4, s.premultiplied.dc(), 0, 0, 4, 4, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
         AlphaBlend(dc, 10, 2, 12, 8, s.premultiplied.dc(), 0, 0, 4, 4, {AC_SRC_OVER, 0, 128, AC_SRC_ALPHA});
         // Without AC_SRC_ALPHA the source's own alpha is ignored and only the constant counts: a
         // channel of 224 becomes about 224 * 100 / 255 = 88.
         AlphaBlend(dc, 30, 2, 8, 8, s.colour.dc(), 0, 0, 8, 8, {AC_SRC_OVER, 0, 100, 0});
       }},
      {"StretchDIBits",
       [](HDC dc, const Sources &s) {
         StretchDIBits(dc, 2, 2, 3, 2, 0, 0, 3, 2, s.rows24.data(), s.rows24.size(), s.Info(s.info24), s.info24.size(),
                       DIB_RGB_COLORS, SRCCOPY);
         StretchDIBits(dc, 8, 2, 24, 16, 0, 0, 3, 2, s.rows24.data(), s.rows24.size(), s.Info(s.info24),
                       s.info24.size(), DIB_RGB_COLORS, SRCINVERT);
         // Starts at column 1 and takes three of the four columns, so the recording has to keep
         // the source rect as well as the bitmap.
         StretchDIBits(dc, 34, 2, 20, 10, 1, 0, 3, 2, s.rows8.data(), s.rows8.size(), s.Info(s.info8), s.info8.size(),
                       DIB_RGB_COLORS, SRCCOPY);
         // This operation needs no source, so the bits and the header are null with sizes of 0.
         StretchDIBits(dc, 2, 30, 10, 10, 0, 0, 1, 1, nullptr, 0, nullptr, 0, DIB_RGB_COLORS, WHITENESS);
       }},
  });
}

TEST_F(MetafileRecordRoundTripTest, TextAndPalettes) {
  Check({
      {"text in the hand-made face",
       [](HDC dc, const Sources &s) {
         // This font belongs to Sources: the sequence selects it and puts a stock font in its
         // place at the end, but does not delete it.
         SelectObject(dc, s.zrTest);
         SetTextColor(dc, RGB(0, 0, 200));
         SetBkColor(dc, RGB(255, 255, 0));
         ExtTextOutA(dc, 2, 2, 0, nullptr, "AiW", 3, nullptr);
         SetTextCharacterExtra(dc, 2);
         // The count is in 16-bit units and leaves out the terminator. The euro sign is not a
         // Latin-1 character, so this goes through the wide call.
         ExtTextOutW(dc, 2, 14, 0, nullptr, u"WiA\u20AC", 4, nullptr);
         // One advance for each character, used in place of the font's own widths.
         const int dx[3] = {9, 3, 7};
         SetBkMode(dc, TRANSPARENT);
         ExtTextOutA(dc, 30, 2, 0, nullptr, "BlA", 3, dx);
         const RECT box{30, 14, 40, 22};
         // ETO_OPAQUE fills the box with the background colour even though the mode is now
         // TRANSPARENT, and ETO_CLIPPED cuts the four letters at its edges.
         ExtTextOutA(dc, 30, 14, ETO_OPAQUE | ETO_CLIPPED, &box, "AAAA", 4, nullptr);
         SelectObject(dc, GetStockObject(SYSTEM_FONT));
       }},
      {"text in scalable faces",
       [](HDC dc, const Sources &s) {
         SelectObject(dc, s.sans);
         ExtTextOutA(dc, 2, 2, 0, nullptr, "Metafile", 8, nullptr);
         SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
         SetBkMode(dc, TRANSPARENT);
         // The count of 10 is in bytes, one for each accented letter. A hex escape takes every hex
         // digit after it; the t ends this one.
         ExtTextOutA(dc, 2, 24, 0, nullptr, "Zorrel \xE9t\xE9", 10, nullptr);
       }},
      {"palette colours",
       [](HDC dc, const Sources &) {
         // LOGPALETTE declares a single entry, so the block is sized by hand: two 16-bit fields,
         // then four bytes for each entry.
         std::vector<uint8_t> block(4 + 4 * 3);
         auto *logical = reinterpret_cast<LOGPALETTE *>(block.data());
         logical->palVersion = 0x300;
         logical->palNumEntries = 3;
         const PALETTEENTRY entries[3] = {{200, 0, 0, 0}, {0, 200, 0, 0}, {0, 0, 200, 0}};
         std::memcpy(logical->palPalEntry, entries, sizeof entries);
         const HPALETTE palette = CreatePalette(logical);
         SelectPalette(dc, palette, false);
         RealizePalette(dc);
         // The brush holds an index, not a colour: it paints green, entry 1, only while this
         // palette is selected. The pixel below is blue, entry 2.
         Using brush(dc, CreateSolidBrush(PALETTEINDEX(1)), GetStockObject(WHITE_BRUSH));
         Rectangle(dc, 2, 2, 30, 30);
         SetPixelV(dc, 40, 4, PALETTEINDEX(2));
         // The default palette goes back in before the deletion, so that the palette is no longer
         // selected when it is deleted.
         SelectPalette(dc, GetStockObject(DEFAULT_PALETTE), false);
         DeleteObject(palette);
       }},
  });
}

// Twice the frame: the frame's pixels (1, 1)-(8, 4) onto (2, 2)-(18, 10),
// each coordinate x going to 2 + 2 (x - 1), y to 2 + 2 (y - 1). The
// rectangle (1, 1, 4, 4) lands on (2, 2, 8, 8), the ellipse (5, 1, 9, 5)
// on (10, 2, 18, 10); thin pens stay thin.
TEST_F(MetafileRecordRoundTripTest, TwiceTheFrameScalesThePicture) {
  metafile_test_kit::Recording recording;
  const HDC dc = recording.dc();
  Using pen(dc, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), GetStockObject(BLACK_PEN));
  {
    // The inner scope deletes the brush before the recording is closed, so its deletion is among
    // the records.
    Using brush(dc, CreateSolidBrush(RGB(0, 0, 255)), GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(Rectangle(dc, 1, 1, 4, 4));
    ASSERT_TRUE(Ellipse(dc, 5, 1, 9, 5));
  }
  const std::vector<uint8_t> bytes = recording.Close();
  const HENHMETAFILE metafile = SetEnhMetaFileBits(uint32_t(bytes.size()), bytes.data());
  // The target rect ends at (18, 10), so a canvas of 20 x 12 leaves two pixels free on each side,
  // where anything drawn too far would show.
  Canvas canvas(20, 12);
  const RECT twice{2, 2, 18, 10};
  ASSERT_TRUE(PlayEnhMetaFile(canvas.dc(), metafile, &twice));
  DeleteEnhMetaFile(metafile);
  const text_picture::Legend legend{{'.', 0xFFFFFF}, {'r', 0xFF0000}, {'b', 0x0000FF}};
  const auto &s = canvas.surface();
  EXPECT_TRUE(text_picture::MatchesPicture("twice", s.pixels, s.width, s.height, s.stride, legend, R"(
      ....................
      ....................
      ..rrrrrr....rrrr....
      ..rbbbbr...rbbbbr...
      ..rbbbbr..rbbbbbbr..
      ..rbbbbr..rbbbbbbr..
      ..rbbbbr..rbbbbbbr..
      ..rrrrrr..rbbbbbbr..
      ...........rbbbbr...
      ............rrrr....
      ....................
      ....................
  )"));
}

// What only playback makes, a brush of a colour pattern and polygons
// filled together, is recorded too when a metafile of them (written by
// hand) plays into a recording context: the records keep every field.
TEST_F(MetafileRecordRoundTripTest, WhatOnlyPlaybackMakesIsRecordedToo) {
  namespace ew = emf_writer;
  ew::Dib tile{dib_bytes::InfoHeader(dib_bytes::Fields{8, 8, 1, 32}), {}};
  // Red and green are 16 * y and blue is 32 * x, so the 64 pixels all differ: the one at x = 3, y
  // = 2 is 0x202060.
  for (int y = 7; y >= 0; --y)  // bottom row first
    for (int x = 0; x < 8; ++x) dib_bytes::Put32(tile.bits, uint32_t(y * 0x101000 + x * 0x20));
  ew::EmfWriter w = ew::EmfWriter::ForPixels(16, 8);
  // The brush is made in slot 1 and selected from there, and the polygons after it are filled with
  // it.
  w.CreatePatternBrush(ew::kCreateDibPatternBrush, 1, tile).SelectObject(1);
  w.PolyPoly(ew::kPolyPolygon16, {{{1, 1}, {6, 1}, {6, 6}}, {{8, 1}, {14, 1}, {14, 6}, {8, 6}}});
  const std::vector<uint8_t> bytes = w.Finish();
  const HENHMETAFILE original = SetEnhMetaFileBits(uint32_t(bytes.size()), bytes.data());
  const RECT rect{0, 0, 16, 8};
  const HDC dc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
  // The rect has the size the metafile was written for, so nothing is scaled and the recorded
  // points can be compared with those written above.
  ASSERT_TRUE(PlayEnhMetaFile(dc, original, &rect));
  const HENHMETAFILE recorded = CloseEnhMetaFile(dc);

  std::vector<metafile_test_kit::Words> found;
  // Only the brush and polygon records are kept; others that playback adds are not part of the
  // comparison.
  for (const metafile_test_kit::Words &r : metafile_test_kit::RecordsOf(BitsOf(recorded)))
    if (r[0] == 94 || r[0] == 91) found.push_back(r);
  // The brush: its slot, colour use, the places and sizes of header and
  // rows, a header of 8 x 8 at 32 bits, the rows bottom row first.
  metafile_test_kit::Words brush{94, 328, 1, 0, 32, 40, 72, 256, 40, 8, 8, metafile_test_kit::Pair16(1, 32),
                                 0,  256, 0, 0, 0,  0};
  // The 18 words above take 72 bytes and these 64 pixels 256 more, which makes the 328 given as
  // the record's size.
  for (int y = 7; y >= 0; --y)
    for (int x = 0; x < 8; ++x) brush.push_back(uint32_t(y * 0x101000 + x * 0x20));
  // The polygons: bounds, two polygons of seven points, three and four.
  const metafile_test_kit::Words polygons{91,
                                          68,
                                          1,
                                          1,
                                          14,
                                          6,
                                          2,
                                          7,
                                          3,
                                          4,
                                          metafile_test_kit::Pair16(1, 1),
                                          metafile_test_kit::Pair16(6, 1),
                                          metafile_test_kit::Pair16(6, 6),
                                          metafile_test_kit::Pair16(8, 1),
                                          metafile_test_kit::Pair16(14, 1),
                                          metafile_test_kit::Pair16(14, 6),
                                          metafile_test_kit::Pair16(8, 6)};
  // Comparing whole lists also requires exactly one record of each kind, with the brush made
  // before the polygons that use it.
  EXPECT_EQ(found, (std::vector<metafile_test_kit::Words>{brush, polygons}));

  Canvas first(16, 8), again(16, 8);
  EXPECT_TRUE(PlayEnhMetaFile(first.dc(), original, &rect));
  // The new recording has a frame of its own, so it is played at that frame's place and size and
  // not at the rect of the original.
  const RECT frame = FrameRect(recorded);
  EXPECT_TRUE(PlayEnhMetaFile(again.dc(), recorded, &frame));
  EXPECT_EQ(first.Pixels(), again.Pixels());
  DeleteEnhMetaFile(original);
  DeleteEnhMetaFile(recorded);
}

TEST_F(MetafileRecordRoundTripTest, ThePaletteReadsBack) {
  std::vector<uint8_t> block(4 + 4 * 2);
  auto *logical = reinterpret_cast<LOGPALETTE *>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 2;
  // The second entry has a nonzero flags byte, so the comparison below also shows that flags
  // survive.
  const PALETTEENTRY entries[2] = {{10, 20, 30, 0}, {40, 50, 60, 4}};
  std::memcpy(logical->palPalEntry, entries, sizeof entries);
  const HPALETTE palette = CreatePalette(logical);
  const HDC dc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
  SelectPalette(dc, palette, false);
  const HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  // Without a buffer the call only gives the number of entries.
  EXPECT_EQ(GetEnhMetaFilePaletteEntries(metafile, 0, nullptr), 2u);
  // Room for one more than there are: asking for three must return the two that exist.
  PALETTEENTRY read[3]{};
  EXPECT_EQ(GetEnhMetaFilePaletteEntries(metafile, 3, read), 2u);
  EXPECT_EQ(std::memcmp(read, entries, sizeof entries), 0);
  ENHMETAHEADER h{};
  GetEnhMetaFileHeader(metafile, sizeof h, &h);
  EXPECT_EQ(h.nPalEntries, 2u);
  DeleteEnhMetaFile(metafile);
  DeleteObject(palette);

  // Closed with nothing recorded in between: a metafile for which no palette was selected reports
  // no entries.
  const HENHMETAFILE none = CloseEnhMetaFile(CreateEnhMetaFileA(0, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetEnhMetaFilePaletteEntries(none, 0, nullptr), 0u);
  DeleteEnhMetaFile(none);
}
}  // namespace metafile_record_round_trip_test
