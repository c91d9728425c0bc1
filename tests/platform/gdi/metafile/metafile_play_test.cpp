// Playing enhanced metafiles: a metafile written byte by byte in the test,
// records the player does not know, the target's state around playback,
// the palette the end-of-file record carries, and bad arguments.
#include <cstring>

#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/metafile/metafile_play_kit.h"
#include "tests/support/emf_writer.h"

namespace metafile_play_test {
using namespace platform;
using dib_bytes::Bytes;
using dib_bytes::Put16;
using dib_bytes::Put32;
using gdi_test_kit::Canvas;
using metafile_play_kit::PlayBytes;
using metafile_play_kit::Shows;
using MetafilePlayTest = gdi_test_kit::GdiTest;
namespace ew = emf_writer;

void PutRect(Bytes &b, int32_t l, int32_t t, int32_t r, int32_t bottom) {
  for (int32_t v : {l, t, r, bottom}) Put32(b, uint32_t(v));
}

// A 16 x 8 picture: a red rectangle without outline and a black line
// under it. Every field at its offset, as the format lays it out.
Bytes TinyMetafile() {
  Bytes b;
  // Header, 108 bytes.
  Put32(b, 1);                // EMR_HEADER
  Put32(b, 108);              // its size
  PutRect(b, 0, 0, 15, 7);    // bounds, pixels
  PutRect(b, 0, 0, 150, 70);  // frame, hundredths of a millimetre
  Put32(b, 0x464D4520);       // " EMF"
  Put32(b, 0x00010000);       // version
  Put32(b, 248);              // bytes of the whole metafile
  Put32(b, 8);                // records
  Put16(b, 2);                // object slots: 0 and the brush's 1
  Put16(b, 0);
  Put32(b, 0);  // no description
  Put32(b, 0);
  Put32(b, 0);     // no palette
  Put32(b, 1000);  // reference device: 1000 x 1000 pixels
  Put32(b, 1000);
  Put32(b, 100);  // on 100 x 100 millimetres
  Put32(b, 100);
  Put32(b, 0);  // no pixel format, no OpenGL
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 100000);  // micrometres
  Put32(b, 100000);
  // EMR_CREATEBRUSHINDIRECT: slot 1, solid, red.
  for (uint32_t v : {39u, 24u, 1u, 0u, 0x0000FFu, 0u}) Put32(b, v);
  // EMR_SELECTOBJECT of slot 1, of the stock NULL_PEN.
  for (uint32_t v : {37u, 12u, 1u, 37u, 12u, 0x80000008u}) Put32(b, v);
  // EMR_RECTANGLE (2, 1) to (10, 5).
  Put32(b, 43);
  Put32(b, 24);
  PutRect(b, 2, 1, 10, 5);
  // EMR_SELECTOBJECT of the stock BLACK_PEN.
  for (uint32_t v : {37u, 12u, 0x80000007u}) Put32(b, v);
  // EMR_POLYLINE16: bounds, two points of 16 bits.
  Put32(b, 87);
  Put32(b, 36);
  PutRect(b, 1, 6, 14, 6);
  Put32(b, 2);
  for (uint16_t v : {1, 6, 14, 6}) Put16(b, v);
  // EMR_EOF: no palette, its size again last.
  for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) Put32(b, v);
  return b;
}

TEST_F(MetafilePlayTest, AMetafileWrittenByHandPlaysToItsPicture) {
  const Bytes bytes = TinyMetafile();
  ASSERT_EQ(bytes.size(), 248u);
  Canvas canvas(16, 8);
  ASSERT_TRUE(PlayBytes(bytes, canvas.dc(), RECT{0, 0, 16, 8}));
  EXPECT_TRUE(Shows("tiny", canvas, R"(
      ................
      ..rrrrrrrr......
      ..rrrrrrrr......
      ..rrrrrrrr......
      ..rrrrrrrr......
      ................
      .#############..
      ................
  )"));
}

TEST_F(MetafilePlayTest, RecordsThePlayerDoesNotKnowArePassedOver) {
  ew::EmfWriter w = ew::EmfWriter::ForPixels(6, 3);
  w.Add(ew::kComment, ew::Fields().U32(8).U32(0x12345678).U32(0));
  w.Poly(ew::kPolyline, {{0, 0}, {5, 0}});
  w.Add(250, ew::Fields().U32(1).U32(2));
  w.Add(0x7FFFFFFF, ew::Fields());
  w.Add(ew::kHeader, ew::Fields().U32(0));  // a second header
  w.Add(ew::kChord, ew::Fields().Box({0, 0, 6, 3}).At({0, 0}).At({6, 0}));
  w.Poly(ew::kPolyline, {{0, 2}, {5, 2}});
  Canvas canvas(6, 3);
  ASSERT_TRUE(PlayBytes(w.Finish(), canvas.dc(), RECT{0, 0, 6, 3}));
  EXPECT_TRUE(Shows("skipped", canvas, R"(
      #####.
      ......
      #####.
  )"));
}

TEST_F(MetafilePlayTest, TheTargetsStateIsAsBeforeWhenPlaybackEnds) {
  Canvas canvas(10, 6);
  const HDC dc = canvas.dc();
  const HPEN pen = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
  const HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  const HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  SetTextColor(dc, RGB(7, 8, 9));
  SetBkColor(dc, RGB(10, 11, 12));
  SetBkMode(dc, TRANSPARENT);
  SetROP2(dc, R2_XORPEN);
  SetPolyFillMode(dc, WINDING);
  MoveToEx(dc, 3, 4, nullptr);
  const HRGN clip = CreateRectRgn(1, 1, 9, 5);
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
  const int depth = SaveDC(dc);
  ASSERT_TRUE(RestoreDC(dc, -1));

  // Every attribute changed, objects made and left selected, states saved
  // and never restored, a clip set and a mapping that scales.
  ew::EmfWriter w = ew::EmfWriter::ForPixels(10, 6);
  w.CreatePen(1, PS_SOLID, 1, 0x00FF00);
  w.CreateBrush(2, BS_SOLID, 0xFF0000);
  w.SelectObject(1).SelectObject(2);
  w.Value(ew::kSetTextColor, 0x0000FF).Value(ew::kSetBkColor, 0x00FFFF).Value(ew::kSetBkMode, OPAQUE);
  w.Value(ew::kSetRop2, R2_COPYPEN).Value(ew::kSetPolyFillMode, ALTERNATE);
  w.Add(ew::kSaveDc, ew::Fields()).Add(ew::kSaveDc, ew::Fields());
  w.ClipRect(ew::kIntersectClip, {0, 0, 3, 3});
  w.Value(ew::kSetMapMode, MM_ANISOTROPIC).Pair(ew::kSetWindowExt, 2, 2).Pair(ew::kSetViewportExt, 1, 1);
  w.Pair(ew::kMoveTo, 8, 8);
  w.Box(ew::kRectangle, {0, 0, 20, 12});
  ASSERT_TRUE(PlayBytes(w.Finish(), dc, RECT{0, 0, 10, 6}));

  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  EXPECT_EQ(GetTextColor(dc), RGB(7, 8, 9));
  EXPECT_EQ(GetBkColor(dc), RGB(10, 11, 12));
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(GetROP2(dc), R2_XORPEN);
  EXPECT_EQ(GetPolyFillMode(dc), WINDING);
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  POINT position{};
  GetCurrentPositionEx(dc, &position);
  EXPECT_EQ(position.x, 3);
  EXPECT_EQ(position.y, 4);
  RECT box{};
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.right, 9);
  EXPECT_EQ(box.bottom, 5);
  EXPECT_EQ(SaveDC(dc), depth) << "no state is left saved";
  RestoreDC(dc, -1);
  // The rectangle (its outline on the canvas's edges) was drawn through
  // the metafile's clip within the target's: pixels (1, 1) to (2, 2) of
  // its inside only.
  EXPECT_EQ(canvas.At(1, 1), metafile_play_kit::kBlue);
  EXPECT_EQ(canvas.At(2, 2), metafile_play_kit::kBlue);
  EXPECT_EQ(canvas.At(3, 3), metafile_play_kit::kWhite);
  EXPECT_EQ(canvas.At(0, 0), metafile_play_kit::kWhite);

  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST_F(MetafilePlayTest, ObjectsThePlayerMadeAreDeletedEvenWhenPlaybackStopsEarly) {
  const int fonts = GdiLiveObjects(OBJ_FONT);
  ew::EmfWriter w = ew::EmfWriter::ForPixels(4, 4);
  w.CreatePen(1, PS_SOLID, 1, 0);
  w.CreateBrush(2, BS_SOLID, 0);
  w.CreatePalette(3, {0x000000FF});
  w.SelectObject(1).SelectObject(2).Value(ew::kSelectPalette, 3);
  w.Value(ew::kDeleteObject, 1);  // while selected: deleted when playback ends
  w.Value(ew::kSelectObject, 9);  // an index beyond the table ends playback
  Canvas canvas(4, 4);
  EXPECT_FALSE(PlayBytes(w.Finish(), canvas.dc(), RECT{0, 0, 4, 4}));
  EXPECT_EQ(GdiLiveObjects(OBJ_FONT), fonts);
}

TEST_F(MetafilePlayTest, ThePaletteOfTheEndOfFileRecordIsAnswered) {
  ew::EmfWriter with = ew::EmfWriter::ForPixels(2, 2);
  const Bytes bytes = with.Finish({0x00302010, 0x02605040, 0x00908070});
  const HENHMETAFILE metafile = SetEnhMetaFileBits(uint32_t(bytes.size()), bytes.data());
  ASSERT_NE(metafile, 0u);
  EXPECT_EQ(GetEnhMetaFilePaletteEntries(metafile, 0, nullptr), 3u);
  PALETTEENTRY entries[4] = {};
  EXPECT_EQ(GetEnhMetaFilePaletteEntries(metafile, 4, entries), 3u);
  EXPECT_EQ(entries[0].peRed, 0x10);
  EXPECT_EQ(entries[0].peGreen, 0x20);
  EXPECT_EQ(entries[0].peBlue, 0x30);
  EXPECT_EQ(entries[1].peFlags, 0x02);
  EXPECT_EQ(entries[2].peBlue, 0x90);
  PALETTEENTRY two[2] = {};
  EXPECT_EQ(GetEnhMetaFilePaletteEntries(metafile, 2, two), 2u) << "at most the count asked for";
  EXPECT_EQ(two[1].peGreen, 0x50);
  DeleteEnhMetaFile(metafile);

  ew::EmfWriter without = ew::EmfWriter::ForPixels(2, 2);
  const Bytes plain = without.Finish();
  const HENHMETAFILE none = SetEnhMetaFileBits(uint32_t(plain.size()), plain.data());
  EXPECT_EQ(GetEnhMetaFilePaletteEntries(none, 0, nullptr), 0u);
  EXPECT_EQ(GetEnhMetaFilePaletteEntries(none, 4, entries), 0u);
  DeleteEnhMetaFile(none);
  EXPECT_EQ(GetEnhMetaFilePaletteEntries(none, 0, nullptr), 0xFFFFFFFFu) << "a deleted handle";
}

TEST_F(MetafilePlayTest, APaletteThatDoesNotFitItsRecordIsAFailure) {
  const struct {
    const char *what;
    uint32_t count, offset;
  } cases[] = {
      {"entries past the size at the end", 2, 16},
      {"an offset inside the fixed fields", 1, 12},
      {"an offset past the record", 1, 0x7FFFFFF0},
      {"a count that wraps", 0x40000001, 16},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ew::EmfWriter w = ew::EmfWriter::ForPixels(2, 2);
    Bytes bytes = w.Finish({0x00302010});  // room for one entry
    const size_t eof = bytes.size() - 24;
    dib_bytes::Set32(bytes, eof + 8, c.count);
    dib_bytes::Set32(bytes, eof + 12, c.offset);
    const HENHMETAFILE metafile = SetEnhMetaFileBits(uint32_t(bytes.size()), bytes.data());
    ASSERT_NE(metafile, 0u);
    PALETTEENTRY entries[2];
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(metafile, 0, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(metafile, 2, entries), 0xFFFFFFFFu);
    DeleteEnhMetaFile(metafile);
  }
}

TEST_F(MetafilePlayTest, BadArgumentsAndAnEmptyRectangle) {
  ew::EmfWriter w = ew::EmfWriter::ForPixels(4, 4);
  w.Box(ew::kRectangle, {0, 0, 4, 4});
  const Bytes bytes = w.Finish();
  const HENHMETAFILE metafile = SetEnhMetaFileBits(uint32_t(bytes.size()), bytes.data());
  Canvas canvas(4, 4);
  const RECT rect{0, 0, 4, 4}, empty{2, 2, 2, 4};
  EXPECT_FALSE(PlayEnhMetaFile(0, metafile, &rect));
  EXPECT_FALSE(PlayEnhMetaFile(canvas.dc(), 0, &rect));
  EXPECT_FALSE(PlayEnhMetaFile(canvas.dc(), metafile, nullptr));
  EXPECT_FALSE(PlayEnhMetaFile(canvas.dc(), canvas.dc(), &rect)) << "a context is no metafile";
  EXPECT_TRUE(PlayEnhMetaFile(canvas.dc(), metafile, &empty));
  EXPECT_TRUE(Shows("nothing in an empty rectangle", canvas, R"(
      ....
      ....
      ....
      ....
  )"));
  DeleteEnhMetaFile(metafile);
}
}  // namespace metafile_play_test
