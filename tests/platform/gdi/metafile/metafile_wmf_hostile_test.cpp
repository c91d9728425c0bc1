// Malformed Windows metafiles: each is refused (no metafile) or converted
// with the bad part passed over, as its row says, with no crash, no
// sanitizer report and, in sanitizer builds, no allocation larger than
// the input justifies. What is converted is played too.
#include <functional>

#include "platform/metafile.h"
#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/wmf_writer.h"

namespace metafile_wmf_hostile_test {
using namespace platform;
using wmf_writer::Bytes;
using wmf_writer::WmfWriter;
using WmfHostileTest = gdi_test_kit::GdiTest;

// The first record's offset, and the offsets of a record's fields.
constexpr size_t kFirst = 18, kFunction = 4, kParams = 6;
// No input here is more than a few kilobytes.
constexpr size_t kLargestJustified = 64 * 1024;

// In the table, damage to the structure (record sizes, missing parameters, counts past the record)
// refuses the whole metafile, as do too deep a nesting and an unknown picture mode. Well-formed
// records that name bad indices, hold bad images or have unknown functions are passed over and the
// rest is converted.
enum class Outcome { kRefused, kConverted };

// One row of the table. The picture defaults to an anisotropic one of 1 x 1 millimetre; a row
// gives its own only when the picture is part of the case.
struct Hostile {
  const char *what;
  Bytes bytes;
  Outcome outcome;
  METAFILEPICT picture{MM_ANISOTROPIC, 100, 100, 0};
};

// Runs the callback on a fresh writer, so no objects or records carry over from one case to
// another.
Bytes Built(const std::function<void(WmfWriter &)> &write) {
  WmfWriter w;
  write(w);
  return w.Build();
}

// The bytes with one 16-bit parameter of the first record changed.
Bytes FirstParam(Bytes b, size_t word, uint16_t value) {
  // Parameters are counted in 16-bit words: word 2 lies at 18 + 6 + 2 * 2 = byte 28. The bytes
  // came in by value, so one well-formed metafile can serve several rows.
  wmf_writer::Set16(b, kFirst + kParams + 2 * word, value);
  return b;
}

// A 2 x 1 image at 24 bits, and the same with its header changed.
Bytes Image(const std::function<void(dib_bytes::Fields &)> &change = nullptr) {
  dib_bytes::Fields f;
  f.width = 2;
  f.height = 1;
  f.bitCount = 24;
  // The change is made before the header is written and the pixel bytes stay the same, so a header
  // can claim more than follows it.
  if (change) change(f);
  Bytes dib = dib_bytes::InfoHeader(f);
  // One row of two pixels takes 6 bytes, padded to 8.
  dib.insert(dib.end(), 8, 0x40);
  return dib;
}

std::vector<Hostile> Cases() {
  const Bytes line = Built([](WmfWriter &w) { w.MoveTo(1, 1).LineTo(5, 5); });
  // The closing record takes 6 bytes, so cutting 8 also takes the last parameter of the LineTo
  // before it.
  Bytes truncated(line.begin(), line.end() - 8);
  Bytes truncatedSized = truncated;
  // The header counts 16-bit words, hence the halving. With the size made to agree with the cut
  // bytes, only the walk over the records can find the damage.
  wmf_writer::Set32(truncatedSized, 6, uint32_t(truncated.size() / 2));
  Bytes pastEnd = line, zeroSize = line, highSize = line, trailing = line;
  wmf_writer::Set32(pastEnd, kFirst, 500);
  wmf_writer::Set32(zeroSize, kFirst, 0);
  // The record's true size is 5 words. Doubled in 32 bits, 0x80000005 wraps to 10 bytes, which is
  // the right length, so the size has to be checked before it is turned into bytes.
  wmf_writer::Set32(highSize, kFirst, 0x80000005);
  trailing.push_back(0x77);
  Bytes bigHeader = line;
  wmf_writer::Set32(bigHeader, 6, 0xFFFFFFFF);

  const Bytes polygon = Built([](WmfWriter &w) { w.Polygon({{0, 0}, {5, 0}, {5, 5}}); });
  const Bytes polyPolygon = Built([](WmfWriter &w) { w.PolyPolygon({{{0, 0}, {5, 0}, {5, 5}}, {{1, 1}, {2, 2}}}); });
  const Bytes text = Built([](WmfWriter &w) { w.TextOut(1, 1, "abc"); });
  const int16_t rect[4] = {0, 0, 5, 5};
  // Option 4 clips to the rectangle, which then stands between the options and the text. The count
  // is the third parameter, word 2.
  const Bytes extText = Built([&](WmfWriter &w) { w.ExtTextOut(1, 1, 4, rect, "abcd", {}); });
  // The number of scans is word 5. The only scan starts at word 11 with its count of 4 edges, then
  // top, bottom and the edges, and repeats the count at word 18; the rows below change these three
  // words.
  const Bytes region = Built([](WmfWriter &w) { w.CreateRegion({{0, 2, {{0, 2}, {3, 4}}}}); });
  const Bytes palette = Built([](WmfWriter &w) { w.CreatePalette({0xFF0000, 0x00FF00}); });
  const Bytes stretch = Built([](WmfWriter &w) { w.DibStretchBlt(0, 0, 4, 2, 0, 0, 2, 1, SRCCOPY, Image()); });

  // Seven words, where the fields before the face name take nine.
  Bytes shortFont = Built([](WmfWriter &w) { w.CreateObject(0x02FB, {12, 0, 0, 0, 400, 0, 0}); });
  Bytes deep = Built([](WmfWriter &w) {
    for (int i = 0; i < 200; ++i) w.SaveDC();
    w.LineTo(3, 3);
  });
  // With the 200 levels above, this pins the limit on nesting from both sides: 64 must be accepted
  // and 200 refused.
  Bytes deepest = Built([](WmfWriter &w) {
    for (int i = 0; i < 64; ++i) w.SaveDC();
    w.LineTo(3, 3);
    for (int i = 0; i < 64; ++i) w.RestoreDC(-1);
  });

  return {
      {"half a header", Bytes(line.begin(), line.begin() + 17), Outcome::kRefused},
      {"a header size past the bytes", bigHeader, Outcome::kRefused},
      {"bytes cut inside a record", truncated, Outcome::kRefused},
      {"a record cut at the header's size", truncatedSized, Outcome::kRefused},
      {"a record size past the end", pastEnd, Outcome::kRefused},
      {"a record of size 0", zeroSize, Outcome::kRefused},
      {"a record size in the top bit", highSize, Outcome::kRefused},
      {"a byte past the metafile", trailing, Outcome::kConverted},
      {"a line without its point", Built([](WmfWriter &w) { w.Record(0x0213, {}); }), Outcome::kRefused},
      {"a rectangle of three words", Built([](WmfWriter &w) {
         // A rectangle needs four words, one for each edge.
         w.Record(0x041B, {1, 2, 3});
       }),
       Outcome::kRefused},
      {"a polygon's count past its points", FirstParam(polygon, 0, 100), Outcome::kRefused},
      {"a polygon's count of -1", FirstParam(polygon, 0, 0xFFFF), Outcome::kRefused},
      {"a poly-polygon of more parts than words", FirstParam(polyPolygon, 0, 4000), Outcome::kRefused},
      {"a poly-polygon part past the points", FirstParam(polyPolygon, 1, 30000), Outcome::kRefused},
      {"a text longer than its record", FirstParam(text, 0, 200), Outcome::kRefused},
      {"a text of negative length", FirstParam(text, 0, 0x8000), Outcome::kRefused},
      {"an extended text longer than its record", FirstParam(extText, 2, 300), Outcome::kRefused},
      {"an extended text without its rectangle", Built([](WmfWriter &w) {
         // Option 4 promises a rectangle of four words, but a single word follows.
         w.Record(0x0A32, {1, 1, 2, 4, 0});
       }),
       Outcome::kRefused},
      {"a region of more scans than words", FirstParam(region, 5, 9), Outcome::kRefused},
      {"a region scan of an odd count", FirstParam(region, 11, 3), Outcome::kRefused},
      {"a region scan whose counts differ", FirstParam(region, 18, 2), Outcome::kRefused},
      {"a region scan past the record", FirstParam(region, 11, 200), Outcome::kRefused},
      {"a palette of more entries than words", FirstParam(palette, 1, 65535), Outcome::kRefused},
      {"a font without its fields", shortFont, Outcome::kRefused},
      {"a pen of two words", Built([](WmfWriter &w) {
         // A pen needs five words: its style, two for the width and two for the colour.
         w.CreateObject(0x02FA, {0, 1});
       }),
       Outcome::kRefused},
      {"SAVEDC nested 200 deep", deep, Outcome::kRefused},
      {"SAVEDC nested 64 deep", deepest, Outcome::kConverted},
      {"RESTOREDC of a level never saved", Built([](WmfWriter &w) { w.RestoreDC(5).RestoreDC(-3).LineTo(2, 2); }),
       Outcome::kConverted},
      {"objects past the header's count", Built([](WmfWriter &w) {
         w.DeclareObjects(1);
         w.CreateBrushIndirect(0, 0xFF, 0);
         // The brush fills the one slot declared, so the pen has no place in the table; selecting
         // it must change nothing.
         w.SelectObject(w.CreatePenIndirect(0, 1, 0xFF00));
         w.LineTo(4, 4);
       }),
       Outcome::kConverted},
      {"indices past the table", Built([](WmfWriter &w) {
         // No object was created, so every index here names an empty slot or lies outside the
         // table.
         w.SelectObject(0).SelectObject(65535).DeleteObject(9).SelectPalette(3).SelectClipRegion(7);
         w.FillRegion(4, 5).FrameRegion(1, 2, 3, 4).InvertRegion(60000).PaintRegion(2);
       }),
       Outcome::kConverted},
      {"a brush used as a region, a region as a brush", Built([](WmfWriter &w) {
         const int brush = w.CreateBrushIndirect(0, 0xFF, 0);
         const int region = w.CreateRegion({{0, 1, {{0, 1}}}});
         // Both indices are in use but name objects of the wrong kind, so the type has to be
         // checked as well as the range.
         w.FillRegion(brush, region).SelectPalette(brush).PaintRegion(brush);
       }),
       Outcome::kConverted},
      {"an image's colour table past the record", Built([](WmfWriter &w) {
         w.DibStretchBlt(0, 0, 4, 2, 0, 0, 2, 1, SRCCOPY, Image([](dib_bytes::Fields &f) {
                           f.bitCount = 8;
                           // 256 colours need 1024 bytes and only 8 follow the header.
                           f.used = 256;
                         }));
       }),
       Outcome::kConverted},
      {"an image taller than its rows", Built([](WmfWriter &w) {
         // At 8 bytes a row the header claims 240000 bytes, far over kLargestJustified, so
         // allocating by the header's height would fail the test.
         w.StretchDib(0, 0, 4, 2, 0, 0, 2, 1, DIB_RGB_COLORS, SRCCOPY,
                      Image([](dib_bytes::Fields &f) { f.height = 30000; }));
       }),
       Outcome::kConverted},
      {"an image header past the record", FirstParam(stretch, 10, 0xFFFF), Outcome::kConverted},
      {"an image record without its image", Built([](WmfWriter &w) {
         // Only the raster operation, low word first, and two more words are here. The fixed
         // parameters are cut short, so this is refused, unlike a whole record with a bad image.
         w.Record(0x0B41, {0x20, 0xCC, 1, 1});
       }),
       Outcome::kRefused},
      {"a pattern brush of a bad image", Built([](WmfWriter &w) {
         // Five bytes: a header size of 40 and one byte of the header itself. The PatBlt then
         // paints although no usable brush came from the record.
         w.SelectObject(w.DibCreatePatternBrush(5, 0, Bytes{40, 0, 0, 0, 1}));
         w.PatBlt(0, 0, 5, 5, PATCOPY);
       }),
       Outcome::kConverted},
      {"a pattern brush of palette indices",
       Built([](WmfWriter &w) { w.SelectObject(w.DibCreatePatternBrush(5, 1, Image())); }), Outcome::kConverted},
      {"huge extents and coordinates", Built([](WmfWriter &w) {
         // One unit spans 32767 pixels by these extents, so a coordinate of 32767 scales to
         // 1073676289, about half of INT32_MAX; sums and further scaling need wider numbers.
         w.SetMapMode(MM_ANISOTROPIC).SetWindowExt(1, -1).SetViewportExt(32767, 32767);
         w.Rectangle(-32768, -32768, 32767, 32767).Ellipse(0, 0, 32767, 32767).LineTo(32767, -32768);
         w.PolyPolygon({{{-32768, 0}, {32767, 0}, {0, 32767}}});
         w.IntersectClipRect(-32768, -32768, 32767, 32767).ExcludeClipRect(0, 0, 32767, 32767);
       }),
       Outcome::kConverted, METAFILEPICT{MM_ANISOTROPIC, INT32_MAX, INT32_MAX, 0}},
      {"zero extents",
       Built([](WmfWriter &w) { w.SetWindowExt(0, 5).SetViewportExt(3, 0).SetMapMode(7).SetWindowExt(0, 0); }),
       Outcome::kConverted},
      {"an unknown mapping mode", Built([](WmfWriter &w) { w.SetMapMode(99).LineTo(1, 1); }), Outcome::kConverted},
      {"escapes and unknown records", Built([](WmfWriter &w) {
         // Records with functions that the converter does not know are stepped over by their size.
         w.Escape(15, Bytes(30, 0xFF)).Record(0x0999, {1, 2, 3}).Record(0xFFFF, {});
       }),
       Outcome::kConverted},
      {"a picture of an unknown mode", line, Outcome::kRefused, METAFILEPICT{9, 100, 100, 0}},
  };
}

TEST_F(WmfHostileTest, EachMalformedMetafileIsRefusedOrPassedOver) {
  const bool watched = largest_allocation::Watched();
  gdi_test_kit::Canvas canvas(10, 10);
  for (const Hostile &c : Cases()) {
    SCOPED_TRACE(c.what);
    // A copy of exactly the bytes, so the sanitizer sees any read past them.
    const std::vector<uint8_t> bytes(c.bytes);
    // Only the conversion stands between Start and Stop, so the canvas, the table and the copy of
    // the bytes are not measured.
    largest_allocation::Start();
    const HENHMETAFILE metafile = SetWinMetaFileBits(uint32_t(bytes.size()), bytes.data(), 0, &c.picture);
    const size_t largest = largest_allocation::Stop();
    if (watched) {
      EXPECT_LE(largest, kLargestJustified) << "largest allocation";
    }
    if (c.outcome == Outcome::kRefused) {
      EXPECT_EQ(metafile, 0u);
    } else {
      // A failure here ends the whole test, since there is nothing to play; a refused row that
      // fails lets the later rows run.
      ASSERT_NE(metafile, 0u);
      const RECT rect{0, 0, 10, 10};
      // The result is not checked: playing what was converted only has to finish without a crash
      // or a sanitizer report.
      PlayEnhMetaFile(canvas.dc(), metafile, &rect);
      EXPECT_TRUE(DeleteEnhMetaFile(metafile));
    }
  }
}

TEST_F(WmfHostileTest, BadArgumentsGiveNoMetafile) {
  const Bytes line = Built([](WmfWriter &w) { w.LineTo(5, 5); });
  const METAFILEPICT picture{MM_ANISOTROPIC, 100, 100, 0};
  // Each call spoils one argument and keeps the others good, so the refusal can be laid to that
  // argument.
  EXPECT_EQ(SetWinMetaFileBits(uint32_t(line.size()), nullptr, 0, &picture), 0u);
  EXPECT_EQ(SetWinMetaFileBits(0, line.data(), 0, &picture), 0u);
  // A live handle of the wrong type; the other calls pass 0, which is accepted as no reference
  // context.
  const HBRUSH notAContext = CreateSolidBrush(0);
  EXPECT_EQ(SetWinMetaFileBits(uint32_t(line.size()), line.data(), notAContext, &picture), 0u);
  EXPECT_TRUE(DeleteObject(notAContext));
  // The bytes may be larger than the metafile, never smaller.
  EXPECT_EQ(SetWinMetaFileBits(uint32_t(line.size() - 2), line.data(), 0, &picture), 0u);
  const HENHMETAFILE made = SetWinMetaFileBits(uint32_t(line.size()), line.data(), 0, nullptr);
  EXPECT_NE(made, 0u) << "no picture: the window's size";
  DeleteEnhMetaFile(made);
}
}  // namespace metafile_wmf_hostile_test
