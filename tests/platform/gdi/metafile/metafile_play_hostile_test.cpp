// Malformed metafiles: records cut short or reaching past the end, counts
// past their records, object indices past the table, bitmaps, text and
// regions outside their records, frames too large, states saved too deep.
// Each is refused when made or ends playback with false, with no crash, no
// sanitizer report, no object left and, in sanitizer builds, no allocation
// larger than the input justifies.
#include <functional>

#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/metafile/metafile_play_kit.h"
#include "tests/support/emf_writer.h"
#include "tests/support/largest_allocation.h"

namespace metafile_play_hostile_test {
using namespace platform;
using dib_bytes::Bytes;
using gdi_test_kit::Canvas;
using MetafilePlayHostileTest = gdi_test_kit::GdiTest;
namespace ew = emf_writer;

// No input here is more than a few hundred bytes; a refused record needs
// no more than small lists of its own.
constexpr size_t kLargestJustified = 64 * 1024;
// The first record after the writer's 108-byte header.
constexpr size_t kFirst = 108;

// refusedWhenMade tells the two accepted outcomes apart: true when SetEnhMetaFileBits must give no
// handle, false when the metafile is made and its playback must then return false.
struct Hostile {
  const char *what;
  Bytes bytes;
  bool refusedWhenMade = false;
};

// A negative handle count keeps the writer's own. The object cases pass a small count instead, so
// that an index such as 5 with 2 handles lies outside the table the header declares.
Bytes Written(const std::function<void(ew::EmfWriter &)> &draw, int handles = -1) {
  ew::EmfWriter w = ew::EmfWriter::ForPixels(8, 8);
  if (handles >= 0) w.SetHandles(uint16_t(handles));
  draw(w);
  return w.Finish();
}

// The bytes are taken by value, so a case gets its own patched copy and calls can be nested to
// change two fields. Patching after Finish leaves the other fields as the writer made them, which
// keeps a case to the damage it names.
Bytes Set(Bytes b, size_t at, uint32_t value) {
  dib_bytes::Set32(b, at, value);
  return b;
}

// 2 x 2 images: 32 bits, or one bit.
ew::Dib Image(int32_t width = 2, int32_t height = 2, uint16_t bits = 32) {
  // The 16 bytes are exactly two rows of two 32-bit pixels. They do not grow with the arguments,
  // so a larger width or height yields a header that claims more than the data holds.
  ew::Dib d{dib_bytes::InfoHeader(dib_bytes::Fields{width, height, 1, bits}), Bytes(8 * 2, 0x40)};
  // A one-bit image needs a colour table of two entries, here black and white.
  if (bits == 1) dib_bytes::PutTable(d.info, {0, 0xFFFFFF});
  return d;
}

// Offsets are counted from kFirst, with a record's size at +4 and its fields from +8. Where the
// damaged record is the second one, the length of the first is added: a palette of one entry takes
// 20 bytes, so kFirst + 20 + 16 lies in the SetPaletteEntries record.
std::vector<Hostile> Cases() {
  const auto bkMode = [](ew::EmfWriter &w) { w.Value(ew::kSetBkMode, OPAQUE); };
  // The point count is at +24, followed by points of 8 bytes each. A count of 0x20000001 makes
  // 0x100000008 bytes, which is 8 in 32 bits, so a size check has to be done in a wider type or by
  // division.
  const auto line = [](ew::EmfWriter &w) { w.Poly(ew::kPolyline, {{0, 0}, {4, 4}}); };
  // The offsets and sizes of the header and the rows are at +48 to +60. An offset of 0xFFFFFFF0
  // and a size of 0x20 add up to 0x10 in 32 bits, so comparing the wrapped sum with the record's
  // length would accept them.
  const auto stretch = [](ew::EmfWriter &w) { w.StretchDiBits({0, 0, 2, 2}, {0, 0, 2, 2}, SRCCOPY, Image()); };
  // The character count is at +44, the offset of the string at +48 and that of the advances at
  // +72. The cases damage them one at a time.
  const auto text = [](ew::EmfWriter &w) { w.TextOutW({0, 0}, u"AiW", 0, {0, 0, 0, 0}, {6, 2, 6}); };
  // The region's byte count is at +24 and its data starts at +28 with a header, whose rectangle
  // count is 8 bytes in. At 16 bytes a rectangle, 0x10000000 of them wrap to a size of 0.
  const auto region = [](ew::EmfWriter &w) { w.RegionPaint(ew::kPaintRgn, {{0, 0, 2, 2}}); };
  // This record has no bounds, so its mode is at +12 and its region data already starts at +16.
  const auto clip = [](ew::EmfWriter &w) { w.SelectClipRegion(RGN_COPY, {{0, 0, 2, 2}}); };
  Bytes noEnd = Written(line);
  // The last 20 bytes are the end-of-file record. The header's byte count at offset 48 is lowered
  // to match, so the metafile is still accepted when made and only the walk over its records finds
  // the end missing.
  noEnd.resize(noEnd.size() - 20);
  dib_bytes::Set32(noEnd, 48, uint32_t(noEnd.size()));
  Bytes pastEnd = Written(line);
  // The header claims 4 bytes more than are handed over. That can be seen without walking the
  // records, so no metafile is made.
  dib_bytes::Set32(pastEnd, 48, uint32_t(pastEnd.size() + 4));
  return {
      // The walk over the records.
      {"a record of four bytes", Set(Written(bkMode), kFirst + 4, 4)},
      {"a record size that is no multiple of four", Set(Written(bkMode), kFirst + 4, 10)},
      {"a record reaching past the end", Set(Written(bkMode), kFirst + 4, 0x7FFFFFF0)},
      {"a record of size zero", Set(Written(bkMode), kFirst + 4, 0)},
      {"a record shorter than its fields", Set(Written(line), kFirst + 4, 16)},
      {"no end-of-file record", noEnd},
      {"a byte count past the bytes", pastEnd, true},
      // Points.
      {"a point count past its record", Set(Written(line), kFirst + 24, 1000)},
      {"a point count that wraps", Set(Written(line), kFirst + 24, 0x20000001)},
      {"a count of 16-bit points past its record", Set(Written([](ew::EmfWriter &w) {
                                                         // Points of 16-bit coordinates take 4 bytes, so a
                                                         // different count wraps: 0x40000001 of them come to
                                                         // 4 bytes in 32 bits.
                                                         w.Poly(ew::kPolyline16, {{0, 0}, {4, 4}});
                                                       }),
                                                       kFirst + 24, 0x40000001)},
      {"lists whose counts do not add up", Set(Written([](ew::EmfWriter &w) {
                                                 // The total at +28 is set to 2 while the only list
                                                 // still says 3 points. A reader that sizes its
                                                 // storage by the total and fills it by the lists
                                                 // would write past it.
                                                 w.PolyPoly(ew::kPolyPolygon, {{{0, 0}, {4, 0}, {4, 4}}});
                                               }),
                                               kFirst + 28, 2)},
      {"a list count past its record", Set(Written([](ew::EmfWriter &w) {
                                             // The counts of the lists take 4 bytes each, so
                                             // 0x40000000 lists wrap to a size of 0.
                                             w.PolyPoly(ew::kPolyPolyline16, {{{0, 0}, {4, 0}}});
                                           }),
                                           kFirst + 24, 0x40000000)},
      {"lists of one point", Written([](ew::EmfWriter &w) {
         // The counts agree with the data here; what is wrong is that a polygon needs more than
         // one point.
         w.PolyPoly(ew::kPolyPolygon16, {{{0, 0}}, {{1, 1}}});
       })},
      {"a curve left unfinished", Written([](ew::EmfWriter &w) {
         // A Bezier record holds a starting point and three more for each curve, so three points
         // are one short of the smallest valid number, four.
         w.Poly(ew::kPolyBezier, {{0, 0}, {1, 1}, {2, 2}});
       })},
      {"coordinates across the whole plane", Written([](ew::EmfWriter &w) {
         // The ends lie 2^32 - 1 apart on both axes, so their difference does not fit in a signed
         // 32-bit integer.
         w.Poly(ew::kPolyline, {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}});
       })},
      {"a path of many long lines", Written([](ew::EmfWriter &w) {
         std::vector<ew::Point> zigzag;
         // The record is well formed, but its 39 lines of about 60000 pixels each make some 2.3
         // million pixels of path out of 40 points.
         for (int i = 0; i < 40; ++i) zigzag.push_back({i % 2 ? 60000 : 0, i});
         w.Poly(ew::kPolyline, zigzag);
       })},
      {"a line longer than any surface",
       Written([](ew::EmfWriter &w) { w.Pair(ew::kMoveTo, 0, 0).Pair(ew::kLineTo, 1 << 20, 1); })},
      {"a world transform of a huge scale", Written([](ew::EmfWriter &w) {
         // The corner at 1 lands near 1e30. Converting a float that large to an integer is
         // undefined in C++, so the range has to be checked first.
         w.WorldTransform({1e30f, 0, 0, 1e30f, 0, 0}).Box(ew::kRectangle, {0, 0, 1, 1});
       })},
      {"extents scaled past 32 bits", Written([](ew::EmfWriter &w) {
         // The first scaling takes an extent of one to the largest signed 32-bit value, which
         // still fits; multiplying by 4 in the next record no longer does.
         w.Value(ew::kSetMapMode, MM_ANISOTROPIC).ScaleExtent(ew::kScaleViewportExt, 0x7FFFFFFF, 1, 1, 1);
         w.ScaleExtent(ew::kScaleViewportExt, 4, 1, 1, 1);
       })},
      // Objects.
      {"an object index past the table", Written([](ew::EmfWriter &w) { w.SelectObject(5); }, 2)},
      {"an object made at index 0", Written([](ew::EmfWriter &w) { w.CreatePen(0, PS_SOLID, 1, 0); }, 2)},
      {"an object made past the table", Written([](ew::EmfWriter &w) { w.CreateBrush(7, BS_SOLID, 0); }, 2)},
      {"an empty slot selected", Written([](ew::EmfWriter &w) { w.SelectObject(2); }, 4)},
      {"an empty slot deleted", Written([](ew::EmfWriter &w) { w.Value(ew::kDeleteObject, 2); }, 4)},
      {"a stock object that does not exist", Written([](ew::EmfWriter &w) { w.SelectObject(ew::Stock(99)); })},
      {"a palette selected as a pen",
       Written([](ew::EmfWriter &w) { w.CreatePalette(1, {0x00FF0000}).SelectObject(1); })},
      {"a pen of an unknown style", Written([](ew::EmfWriter &w) { w.CreatePen(1, 9, 1, 0); })},
      {"a pen of a negative width", Written([](ew::EmfWriter &w) { w.CreatePen(1, PS_SOLID, -1, 0); })},
      {"a brush of an unknown style", Written([](ew::EmfWriter &w) { w.CreateBrush(1, 9, 0); })},
      {"style runs past an extended pen",
       Set(Written([](ew::EmfWriter &w) { w.ExtCreatePen(1, PS_GEOMETRIC, 2, 0); }), kFirst + 48, 0x40000000)},
      {"a font record cut short",
       Written([](ew::EmfWriter &w) { w.Add(ew::kCreateFont, ew::Fields().U32(1).S32(10)); })},
      {"a palette longer than its record",
       Set(Written([](ew::EmfWriter &w) { w.CreatePalette(1, {0x00FF0000}); }), kFirst + 12, 1000u << 16 | 0x300)},
      {"palette entries past their record",
       Set(Written([](ew::EmfWriter &w) { w.CreatePalette(1, {0x00FF0000}).SetPaletteEntries(1, 0, {0}); }),
           kFirst + 20 + 16, 0x10000000)},
      // Bitmaps.
      {"a bitmap's header outside its record", Set(Written(stretch), kFirst + 48, 0x7FFFFFF0)},
      {"a bitmap's rows outside its record", Set(Written(stretch), kFirst + 56, 0x7FFFFFF0)},
      {"an offset and size of rows that wrap", Set(Set(Written(stretch), kFirst + 56, 0xFFFFFFF0), kFirst + 60, 0x20)},
      {"a header of more rows than are given", Written([](ew::EmfWriter &w) {
         // The header asks for 1000 rows of 8 bytes, 8000 in all, and 16 are given.
         w.StretchDiBits({0, 0, 2, 2}, {0, 0, 2, 2}, SRCCOPY, Image(2, 1000));
       })},
      {"a huge image of a few bytes", Written([](ew::EmfWriter &w) {
         // A row of 60000 one-bit pixels takes 7500 bytes, so the header describes 450 million
         // bytes. Allocating for it before comparing with the 16 bytes present would break the
         // limit on the largest allocation.
         w.StretchDiBits({0, 0, 2, 2}, {0, 0, 2, 2}, SRCCOPY, Image(60000, 60000, 1));
       })},
      {"an image whose source needs a bitmap it lacks", Written([](ew::EmfWriter &w) {
         // SRCCOPY reads a source, and the record carries an empty image.
         w.BitBlt({0, 0, 2, 2}, SRCCOPY, {0, 0}, ew::Dib{});
       })},
      {"a one-bit brush of a colour image",
       Written([](ew::EmfWriter &w) { w.CreatePatternBrush(ew::kCreateMonoBrush, 1, Image()); })},
      {"a pattern's bitmap outside its record",
       Set(Written([](ew::EmfWriter &w) { w.CreatePatternBrush(ew::kCreateDibPatternBrush, 1, Image()); }), kFirst + 16,
           0x7FFFFFF0)},
      {"a pattern of palette indices",
       Set(Written([](ew::EmfWriter &w) { w.CreatePatternBrush(ew::kCreateDibPatternBrush, 1, Image()); }), kFirst + 12,
           1)},
      {"a mask outside its record", Set(Written([](ew::EmfWriter &w) {
                                          // The record is written whole, with a one-bit mask, and
                                          // then only the offset of the mask's header, at +112, is
                                          // moved out of it.
                                          w.MaskBlt({0, 0, 2, 2}, 0xAACC0020, {0, 0}, Image(), {0, 0}, Image(2, 2, 1));
                                        }),
                                        kFirst + 112, 0x7FFFFFF0)},
      {"a mask of colours", Written([](ew::EmfWriter &w) {
         // The mask is a 32-bit image here, where one bit a pixel is required.
         w.MaskBlt({0, 0, 2, 2}, 0xAACC0020, {0, 0}, Image(), {0, 0}, Image());
       })},
      {"a blend from outside the image", Written([](ew::EmfWriter &w) {
         // The source rectangle starts inside the 2 x 2 image and reaches past its edges.
         w.AlphaBlend({0, 0, 2, 2}, 0x00FF0000, {1, 1, 4, 4}, Image());
       })},
      {"a blend from a one-bit image", Written([](ew::EmfWriter &w) {
         w.AlphaBlend({0, 0, 2, 2}, 0x00FF0000, {0, 0, 2, 2}, Image(2, 2, 1));
       })},
      {"lines to the device past the rows given", Written([](ew::EmfWriter &w) {
         ew::Dib short_ = Image();
         // Eight bytes hold one row of two 32-bit pixels, while the image's header still says two
         // rows.
         short_.bits.resize(8);
         w.SetDiBitsToDevice({0, 0}, {0, 0, 2, 2}, 0, 2, short_);
       })},
      // Text.
      {"text past its record", Set(Written(text), kFirst + 44, 1000)},
      {"text outside its record", Set(Written(text), kFirst + 48, 0x7FFFFFF0)},
      {"advances outside their record", Set(Written(text), kFirst + 72, 0xFFFFFFF0)},
      // Regions and the clip.
      {"a region whose count passes its data", Set(Written(region), kFirst + 28 + 8, 0x10000000)},
      {"a region's data past its record", Set(Written(region), kFirst + 24, 0x7FFFFFFF)},
      {"a region header of the wrong size", Set(Written(region), kFirst + 28, 16)},
      {"a clip region whose count passes its data", Set(Written(clip), kFirst + 16 + 8, 0x08000000)},
      {"a clip mode that is none", Set(Written(clip), kFirst + 12, 9)},
      {"a clip combined with no region", Written([](ew::EmfWriter &w) { w.SelectClipRegion(RGN_AND, {}); })},
      // States.
      {"states saved past the limit", Written([](ew::EmfWriter &w) {
         // Nothing restores these states, so they pile up until the player's limit, somewhere
         // below 100, ends playback. Of the restore cases that follow, 0x80000000 is the one level
         // that cannot be negated in a signed 32-bit integer.
         for (int i = 0; i < 100; ++i) w.Add(ew::kSaveDc, ew::Fields());
       })},
      {"a restore before any save", Written([](ew::EmfWriter &w) { w.Value(ew::kRestoreDc, uint32_t(-1)); })},
      {"a restore to a level never saved",
       Written([](ew::EmfWriter &w) { w.Add(ew::kSaveDc, ew::Fields()).Value(ew::kRestoreDc, 5); })},
      {"a restore of the most negative level",
       Written([](ew::EmfWriter &w) { w.Add(ew::kSaveDc, ew::Fields()).Value(ew::kRestoreDc, 0x80000000); })},
      // The header.
      {"a frame past any surface", ew::EmfWriter({0, 0, 100000000, 10}, {0, 0, 10, 10}).Finish()},
      {"bounds past any surface", ew::EmfWriter({0, 0, 10, 10}, {0, 0, 100000, 10}).Finish()},
      {"a frame upside down", ew::EmfWriter({0, 100, 10, 0}, {0, 0, 10, 10}).Finish()},
      {"a reference device of no size", ew::EmfWriter({0, 0, 10, 10}, {0, 0, 1, 1}, {0, 1000, 100, 100}).Finish()},
      {"a reference device of no millimetres",
       ew::EmfWriter({0, 0, 10, 10}, {0, 0, 1, 1}, {1000, 1000, 0, 0, false}).Finish()},
  };
}

TEST_F(MetafilePlayHostileTest, EveryMalformedMetafileIsRefusedOrEndsPlayback) {
  // Allocations are measured only in some builds, so the limit is checked only when this is true;
  // the other checks run regardless.
  const bool watched = largest_allocation::Watched();
  Canvas canvas(8, 8);
  {
    // What playback makes once for every context (the stock font it
    // starts from) is made before watching.
    ew::EmfWriter warm = ew::EmfWriter::ForPixels(8, 8);
    // Drawing a character makes the player use its starting font, so that font exists before the
    // count below is taken.
    warm.TextOutW({0, 0}, u"A");
    ASSERT_TRUE(metafile_play_kit::PlayBytes(warm.Finish(), canvas.dc(), RECT{0, 0, 8, 8}));
  }
  // Taken after the warm-up, this count includes the stock font. Taken earlier, the first case to
  // draw text would look like a leak.
  const int fonts = GdiLiveObjects(OBJ_FONT);
  for (const Hostile &c : Cases()) {
    SCOPED_TRACE(c.what);
    // The watch covers making, playing and reading the palette, and stops before the expectations
    // so that their own messages are not measured.
    largest_allocation::Start();
    const HENHMETAFILE metafile = SetEnhMetaFileBits(uint32_t(c.bytes.size()), c.bytes.data());
    const RECT rect{0, 0, 8, 8};
    // A metafile that was refused counts as not played, so one check below serves both outcomes.
    const bool played = metafile && PlayEnhMetaFile(canvas.dc(), metafile, &rect);
    PALETTEENTRY entries[4];
    // Reading the palette entries goes over the same damaged bytes by another route. Its answer is
    // ignored; it must only neither crash nor allocate too much.
    if (metafile) (void)GetEnhMetaFilePaletteEntries(metafile, 4, entries);
    const size_t largest = largest_allocation::Stop();
    EXPECT_EQ(metafile == 0, c.refusedWhenMade) << "made";
    EXPECT_FALSE(played);
    if (watched) {
      EXPECT_LE(largest, kLargestJustified) << "largest allocation";
    }
    if (metafile) {
      EXPECT_TRUE(DeleteEnhMetaFile(metafile));
    }
    // A font created by a record must be freed even when a later record ends playback early, so
    // the count has to return to the baseline after each case.
    EXPECT_EQ(GdiLiveObjects(OBJ_FONT), fonts);
  }
}
}  // namespace metafile_play_hostile_test
