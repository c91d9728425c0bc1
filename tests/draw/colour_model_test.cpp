// The colour model: system colours resolved through the system colour
// table, palette indexes at depths 4 and 8 against a transcription of the
// index rule (greys, cube boundaries and a stride through every colour),
// device colours snapped on 8-bit screens only, the default palette built
// for the screen's depth, M indexes, and the small colour arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "tests/draw/draw_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/ui/ui_fixture.h"
#include "zr/colors.h"
#include "zr/draw.h"
#include "zr/memory.h"
#include "zr/support.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace colour_model_test {

using draw_fixture::Grey;
using draw_fixture::Rgb;
using draw_fixture::TestPalette;

// The index rule as written down: the level ranges of each cube, the cell,
// and the tests of the seven cells near each grey of the 6-level cube.
int32 Level6(int32 c) { return c <= 25 ? 0 : c <= 76 ? 1 : c <= 127 ? 2 : c <= 178 ? 3 : c <= 229 ? 4 : 5; }
int32 Level5(int32 c) { return c <= 31 ? 0 : c <= 95 ? 1 : c <= 159 ? 2 : c <= 223 ? 3 : 4; }

int32 OracleIndex(DColor c, int32 depth) {
  const int32 r = int32(c >> 16 & 0xFF), g = int32(c >> 8 & 0xFF), b = int32(c & 0xFF);
  if (depth == 4) return 25 * Level5(r) + 5 * Level5(g) + Level5(b);
  const int32 base = 36 * Level6(r) + 6 * Level6(g) + Level6(b);
  if (c == 0 || c == 0xFFFFFF) return base;
  const int32 offset = base % 43, k = base / 43, h = 25 + 51 * k;
  // {offset, signs of R, G, B and h, whether the sum must be above -38
  // (else below 38)}
  const struct {
    int32 offset, r, g, b, h;
    bool above;
  } kNear[] = {
      {1, 1, 1, -1, -1, true},   {6, 1, -1, 1, -1, true},   {7, 1, -1, -1, 1, true},
      {36, 1, -1, -1, 1, false}, {37, 1, -1, 1, -1, false}, {42, 1, 1, -1, -1, false},
  };
  if (k < 5) {
    if (offset == 0 && r + g + b > 3 * h - 38) return 216 + k;
    for (const auto &t : kNear) {
      if (t.offset != offset) continue;
      const int32 sum = t.r * r + t.g * g + t.b * b + t.h * h;
      if (t.above ? sum > -38 : sum < 38) return 216 + k;
    }
  }
  if (offset == 0 && k > 0 && r + g + b < 3 * (h - 51) + 38) return 216 + k - 1;
  return base;
}

UHandle Words(const std::vector<uInt32> &words) {
  UHandle h = nullptr;
  EXPECT_EQ(AZNewHandleFromPtr(words.data(), &h, int32(words.size() * 4)), kErrNone);
  return h;
}

UHandle Bytes(const std::vector<uInt8> &bytes) {
  UHandle h = nullptr;
  EXPECT_EQ(AZNewHandleFromPtr(bytes.data(), &h, int32(bytes.size())), kErrNone);
  return h;
}

void DeclareScreen(int32 depth) {
  const platform::MonitorConfig monitor{{0, 0, 1024, 768}, {0, 0, 1024, 768}, depth, 96};
  ASSERT_TRUE(platform::SetMonitors(&monitor, 1));
}

int32 Ignore(WEventRec *, intptr_t) { return 0; }

class ColourModelTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    DRefreshSystemColors();
  }
  void TearDown() override {
    DDisposeAppColors();
    (void)platform::SetMonitors(nullptr, 0);
    UiTest::TearDown();  // deletes the default palette
  }
  static void LoadPalette() { ASSERT_EQ(DSetAppColors(Words({56}), TestPalette()), kErrNone); }
};

TEST_F(ColourModelTest, ReservedColoursResolveThroughTheSystemTable) {
  const uInt32 windowBackground = SystemColorTable()[10];
  const struct {
    DColor in, out;
    int32 result;
    bool reported;
  } kCases[] = {
      {0x01000000, 0x01000000, 0, false},        // transparent stays
      {0x01000037, 0x01000000, 0, false},        // entry 55 is transparent
      {0x01000001, 0x01000001, 0, false},        // the default marker resolves to itself
      {0x01000002, 0x01000002, 0, false},        // so does the no-colour marker
      {0x0100000A, windowBackground, 0, false},  // a role's colour
      {0x00123456, 0x00123456, 0, false},        // a plain colour is left alone
      {0x01000038, 0x00000038, 1, true},         // past the table
      {0x02000000, 0x00000000, 1, true},         // another high byte
      {0xFF804020, 0x00804020, 1, true},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.in);
    DColor colour = c.in;
    int32 result = -1;
    const std::string output = CaptureDebugOutput([&] { result = DResolveColor(&colour); });
    EXPECT_EQ(colour, c.out);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(output.find("bad reserved field in color") != std::string::npos, c.reported) << output;
  }
}

TEST_F(ColourModelTest, IndexesAtDepthsFourAndEightFollowTheRule) {
  std::vector<DColor> samples;
  for (uInt32 v = 0; v < 256; ++v) samples.push_back(Grey(v));
  // Each level's first and last value, in every combination.
  const uInt32 edges8[] = {0, 25, 26, 76, 77, 127, 128, 178, 179, 229, 230, 255};
  const uInt32 edges4[] = {0, 31, 32, 95, 96, 159, 160, 223, 224, 255};
  for (uInt32 r : edges8)
    for (uInt32 g : edges8)
      for (uInt32 b : edges8) samples.push_back(Rgb(r, g, b));
  for (uInt32 r : edges4)
    for (uInt32 g : edges4)
      for (uInt32 b : edges4) samples.push_back(Rgb(r, g, b));
  // Colours close to the greys, where the grey tests decide.
  for (uInt32 v = 0; v < 256; v += 3)
    for (int32 d = -40; d <= 40; d += 8) {
      const uInt32 off = uInt32(std::min(255, std::max(0, int32(v) + d)));
      samples.push_back(Rgb(v, v, off));
      samples.push_back(Rgb(off, v, v));
      samples.push_back(Rgb(v, off, off));
    }
  for (uInt32 c = 0; c <= 0xFFFFFF; c += 7919) samples.push_back(c);
  for (DColor c : samples) {
    ASSERT_EQ(DColorToIndex(c, 8, nullptr), OracleIndex(c, 8)) << std::hex << c;
    ASSERT_EQ(DColorToIndex(c, 32, nullptr), OracleIndex(c, 8)) << std::hex << c;
    const int32 index4 = DColorToIndex(c, 4, nullptr);
    ASSERT_EQ(index4, OracleIndex(c, 4)) << std::hex << c;
    ASSERT_LE(index4, 124) << "the four greys of depth 4 are never chosen";
  }
}

TEST_F(ColourModelTest, IndexEdgeCases) {
  LoadPalette();
  const struct {
    DColor colour;
    int32 depth, index;
    DColor matched;
  } kCases[] = {
      {0x808080, 8, 218, 0x7F7F7F},  // cell 129 of grey 3 falls to the grey below it
      {0x000000, 8, 0, 0x000000},    // black and white take no extra grey
      {0xFFFFFF, 8, 215, 0xFFFFFF},
      {0xF0F0F0, 8, 220, 0xE5E5E5},  // the white cell: sum 720 < 725
      {0x010101, 8, 0, 0x000000},
      {0x191919, 8, 216, 0x191919},
      {0xFFFFFF, 4, 124, 0xFFFFFF},
      {0x808080, 4, 62, 0x808080},
      {0xFFFFFF, 1, 1, 0xFFFFFF},
      {0xFEFEFE, 1, 0, 0x000000},                                  // only exact white is white on one bit
      {0x0100000A, 8, OracleIndex(SystemColorTable()[10], 8), 0},  // resolved first
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.colour << std::dec << " at " << c.depth);
    DColor matched = 0xDEAD;
    EXPECT_EQ(DColorToIndex(c.colour, c.depth, &matched), c.index);
    if (c.colour >> 24 == 0) {
      EXPECT_EQ(matched, c.matched);
    }
  }
}

TEST_F(ColourModelTest, PaletteColoursByIndexAndDepth) {
  EXPECT_EQ(DIndexToColor(5, 8), 0u) << "no palette yet";
  LoadPalette();
  const struct {
    int32 index, depth;
    DColor colour;
  } kCases[] = {
      {0, 1, 0x000000},   {1, 1, 0xFFFFFF}, {7, 2, 0xFFFFFF},    {0, 4, 0x000000},   {124, 4, 0xFFFFFF},
      {125, 4, 0x202020}, {1, 8, 0x000033}, {215, 32, 0xFFFFFF}, {220, 8, 0xE5E5E5}, {221, 8, 0},  // past the palette
      {-1, 8, 0},         {6, 6, 0},                                                               // a weird depth
  };
  for (const auto &c : kCases) EXPECT_EQ(DIndexToColor(c.index, c.depth), c.colour) << c.index << " at " << c.depth;
  const std::string output = CaptureDebugOutput([] { (void)DIndexToColor(3, 5); });
  EXPECT_NE(output.find("Weird depth (5) in DIndexToColor"), std::string::npos) << output;
  EXPECT_EQ(GetPaletteSize(1), 2);
  EXPECT_EQ(GetPaletteSize(4), 129);
  for (int32 depth : {8, 15, 16, 24, 32}) EXPECT_EQ(GetPaletteSize(depth), 221);
}

// The default palette lists the screen depth's colours: from the last
// index to the first at 8 bits and more, in index order at 4, black and
// white below.
TEST_F(ColourModelTest, TheDefaultPaletteFollowsTheScreensDepth) {
  EXPECT_EQ(DSetAppColors(nullptr, TestPalette()), 1);
  EXPECT_EQ(DSetAppColors(Words({0}), nullptr), 1);
  const struct {
    int32 screen;
    unsigned entries;
    DColor first, second, last;
  } kCases[] = {
      {32, 221, 0xE5E5E5, 0xB2B2B2, 0x000000},
      {8, 221, 0xE5E5E5, 0xB2B2B2, 0x000000},
      {4, 129, 0x000000, 0x000040, 0xE0E0E0},
      {2, 2, 0x000000, 0xFFFFFF, 0xFFFFFF},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.screen);
    DeclareScreen(c.screen);
    const int before = platform::GdiLiveObjects(platform::OBJ_PAL);
    ASSERT_EQ(DSetAppColors(Words({0}), TestPalette()), kErrNone);
    ASSERT_NE(gDefaultWinPalette, 0u);
    EXPECT_LE(platform::GdiLiveObjects(platform::OBJ_PAL), std::max(before, 1)) << "the old palette is deleted";
    platform::PALETTEENTRY entries[256];
    ASSERT_EQ(platform::GetPaletteEntries(platform::HPALETTE(gDefaultWinPalette), 0, 256, entries), c.entries);
    auto colour = [&](unsigned i) { return Rgb(entries[i].peRed, entries[i].peGreen, entries[i].peBlue); };
    EXPECT_EQ(colour(0), c.first);
    EXPECT_EQ(colour(1), c.second);
    EXPECT_EQ(colour(c.entries - 1), c.last);
  }
}

TEST_F(ColourModelTest, DeviceColoursSnapOnlyOnScreensOfEightBitsOrFewer) {
  LoadPalette();
  const struct {
    DColor colour;
    uInt32 at32, at8;
  } kCases[] = {
      {0x123456, 0x02563412, 0x02663300},  // levels 0, 1, 2
      {0x808080, 0x02808080, 0x027F7F7F},  // the extra grey 218
      {0x000000, 0x02000000, 0x02000000}, {0xFFFFFF, 0x02FFFFFF, 0x02FFFFFF}, {0xFEFEFE, 0x02FEFEFE, 0x02FFFFFF},
  };
  for (int32 depth : {32, 8}) {
    DeclareScreen(depth);
    for (const auto &c : kCases)
      EXPECT_EQ(DColorToColorRef(c.colour), depth == 8 ? c.at8 : c.at32) << std::hex << c.colour << " at " << depth;
  }
  // A system colour is resolved first.
  DeclareScreen(32);
  const DColor face = SystemColorTable()[11];
  EXPECT_EQ(DColorToColorRef(0x0100000B), 0x02000000 | (face & 0xFF) << 16 | (face & 0xFF00) | (face >> 16 & 0xFF));
  // What does not resolve to a plain colour is black, after a warning.
  for (DColor bad : {0x01000000u, 0x01000001u, 0x01000002u}) {
    uInt32 ref = 0;
    const std::string output = CaptureDebugOutput([&] { ref = DColorToColorRef(bad); });
    EXPECT_EQ(ref, 0x02000000u);
    EXPECT_NE(output.find("transparent field set in DColor"), std::string::npos) << output;
  }
  EXPECT_EQ(DColorRefToDColor(0x00563412), 0x123456u);
}

// The test palette with every channel of the 8-bit cube's entries off by
// one (x ^ 1): 0 -> 1, 51 -> 50, 102 -> 103, 255 -> 254; greys kept.
UHandle OffByOnePalette() {
  const uInt32 six[] = {1, 50, 103, 152, 205, 254}, five[] = {0, 64, 128, 192, 255};
  std::vector<uInt32> words{221};
  for (uInt32 i = 0; i < 221; ++i) {
    words.push_back(i < 125 ? Rgb(five[i / 25], five[i / 5 % 5], five[i % 5]) : i < 129 ? Grey(32 + 64 * (i - 125)) : 0);
    words.push_back(i < 216 ? Rgb(six[i / 36], six[i / 6 % 6], six[i % 6]) : Grey(25 + 51 * (i - 216)));
  }
  return Words(words);
}

// DColorToColorRef answers deep screens inline from a change count the
// colour model keeps. A count left standing after the screen became 8 bits
// deep, or an answer kept from a palette since replaced or removed, would
// show here: each step asks twice (the first asking may set the count) and
// checks the hand-worked device colours, and the inline answer against
// the whole rule for a spread of colours.
TEST_F(ColourModelTest, DeviceColoursFollowEveryChangeOfScreenAndPalette) {
  enum Palette { kNone, kTest, kOffByOne };
  const struct {
    int32 depth;
    Palette palette;
    uInt32 of123456, ofFEFEFE, of808080;
    const char *what;
  } kSteps[] = {
      {32, kTest, 0x02563412, 0x02FEFEFE, 0x02808080, "deep screen: as they are"},
      {8, kTest, 0x02663300, 0x02FFFFFF, 0x027F7F7F, "8 bits: snapped to the test palette"},
      {8, kOffByOne, 0x02673201, 0x02FEFEFE, 0x027F7F7F, "8 bits: snapped to the palette that replaced it"},
      {8, kNone, 0x02563412, 0x02FEFEFE, 0x02808080, "8 bits, no palette: as they are"},
      {32, kOffByOne, 0x02563412, 0x02FEFEFE, 0x02808080, "deep again: as they are"},
      {8, kOffByOne, 0x02673201, 0x02FEFEFE, 0x027F7F7F, "8 bits again: snapped"},
  };
  for (const auto &step : kSteps) {
    SCOPED_TRACE(step.what);
    DeclareScreen(step.depth);
    DDisposeAppColors();
    if (step.palette != kNone) {
      ASSERT_EQ(DSetAppColors(Words({56}), step.palette == kTest ? TestPalette() : OffByOnePalette()), kErrNone);
    }
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(DColorToColorRef(0x123456), step.of123456);
      EXPECT_EQ(DColorToColorRef(0xFEFEFE), step.ofFEFEFE);
      EXPECT_EQ(DColorToColorRef(0x808080), step.of808080);
      EXPECT_EQ(DColorToColorRef(0x000000), 0x02000000u);
      EXPECT_EQ(DColorToColorRef(0xFFFFFF), 0x02FFFFFFu);
      for (DColor c = 0x010203; c <= 0xFFFFFF; c += 0x0B0D11)
        ASSERT_EQ(DColorToColorRef(c), DColorToColorRefFull(c)) << std::hex << c;
      ASSERT_EQ(DColorToColorRef(0x0100000B), DColorToColorRefFull(0x0100000B));
    }
  }
}

TEST_F(ColourModelTest, MIndexesAtOneBitAndPastTheirTables) {
  EXPECT_EQ(MIndexToDColor(0, 1), 0xFFFFFFu) << "M index 0 is white";
  EXPECT_EQ(DIndexToColor(0, 1), 0x000000u) << "palette index 0 is black";
  EXPECT_EQ(MIndexToDColor(3, 1), 0x000000u);
  EXPECT_EQ(MIndexToDColor(3, 8), 0u) << "no tables yet";
  // Luminance (G >> 1) + (B >> 3) + (R >> 3) + (R >> 2) below 127 is black.
  const struct {
    DColor colour;
    uInt8 mIndex;
  } kOneBit[] = {{0xFFFFFF, 0}, {0x000000, 1}, {0x00FE00, 0}, {0x00FD00, 1}, {0xFF0000, 1}, {0xFFFF00, 0}};
  for (const auto &c : kOneBit) EXPECT_EQ(DColorToMIndex(c.colour, 1), c.mIndex) << std::hex << c.colour;

  LoadPalette();
  DSetColorMaps(DColorMaps{Words({0xFFFFFF, 0x808080, 0}), Words({0xFFFFFF, 0x336699, 0x000000}),
                           Bytes(std::vector<uInt8>(129, 1)), Bytes(std::vector<uInt8>(221, 2)), Bytes({0}), Bytes({0}),
                           nullptr});
  EXPECT_EQ(MIndexToDColor(1, 8), 0x336699u);
  EXPECT_EQ(MIndexToDColor(1, 4), 0x808080u);
  EXPECT_EQ(MIndexToDColor(200, 8), 0x000000u) << "past the table: its last colour";
  EXPECT_EQ(MIndexToDColor(-1, 4), 0x000000u);
  EXPECT_EQ(DColorToMIndex(0x123456, 8), 2);
  EXPECT_EQ(DColorToMIndex(0x123456, 4), 1);
}

TEST_F(ColourModelTest, EdgesBlendsValidityAndContrast) {
  DColor hilite = 0, shadow = 0;
  DCalcHiliteColor(0x000000, &hilite, &shadow);
  EXPECT_EQ(hilite, 0x808080u);
  EXPECT_EQ(shadow, 0x000000u);
  DCalcHiliteColor(0xFFFFFF, &hilite, &shadow);
  EXPECT_EQ(hilite, 0xFFFFFFu);
  EXPECT_EQ(shadow, 0x7F7F7Fu);
  DCalcHiliteColor(0x01000000, &hilite, &shadow);
  EXPECT_EQ(hilite, 0x01000000u);
  EXPECT_EQ(shadow, 0x01000000u);

  const struct {
    DColor c1, c2;
    double t;
    DColor out;
  } kBlends[] = {
      {0x000000, 0xFFFFFF, 0.5, 0x7F7F7F},                                         // 127.5 truncated
      {0x102030, 0x102030, 0.3, 0x102030},   {0x000000, 0xFFFFFF, 2.0, 0xFFFFFF},  // clamped
      {0xFFFFFF, 0x000000, 2.0, 0x000000},   {0x01000000, 0xFFFFFF, 0.5, 0x01000000},
      {0x204060, 0x01000000, 0.0, 0x204060},
  };
  for (const auto &b : kBlends) {
    DColor out = 0xDEAD;
    DBlendColors(b.c1, b.c2, b.t, &out);
    EXPECT_EQ(out, b.out) << std::hex << b.c1 << " " << b.c2 << " " << b.t;
  }

  const struct {
    DColor colour, dflt, out;
    Bool32 ok;
  } kValid[] = {
      {0x01000001, 0x123456, 0x123456, 1}, {0x01000001, 0x01000002, 0, 0}, {0x01000002, 0x123456, 0, 0},
      {0x01000037, 0, 0x01000037, 1},      {0x01000038, 0, 0, 0},          {0x05000000, 0, 0, 0},
      {0x00ABCDEF, 0, 0x00ABCDEF, 1},      {0x01000000, 0, 0x01000000, 1},
  };
  for (const auto &v : kValid) {
    Bool32 ok = -1;
    EXPECT_EQ(DValidColor(v.colour, &ok, v.dflt), v.out) << std::hex << v.colour;
    EXPECT_EQ(ok, v.ok) << std::hex << v.colour;
  }
  EXPECT_EQ(DValidColor(0x00ABCDEF, nullptr, 0), 0x00ABCDEFu);

  const struct {
    DColor c1, c2, reference, out;
  } kContrast[] = {
      {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF},     {0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF},
      {0x100000, 0x001000, 0x000000, 0x001000},  // equal distances: the second
      {0x01000000, 0x01000000, 0x445566, 0x445566}, {0x01000000, 0x123456, 0, 0x123456},
      {0x123456, 0x01000000, 0, 0x123456},
  };
  for (const auto &c : kContrast)
    EXPECT_EQ(DMoreContrastingColor(c.c1, c.c2, c.reference), c.out) << std::hex << c.c1 << " " << c.c2;

  DColor chosen = 0x777777;
  EXPECT_EQ(DChooseColor(0x123456, &chosen), 43);
  EXPECT_EQ(chosen, 0x777777u);
}

// Blends are each channel's (1 - t) * a + t * b, truncated: the half-way
// blend every bevel asks for gives that bit for bit over a sweep of
// channel pairs, odd sums included.
TEST_F(ColourModelTest, HalfWayBlendsTruncateEachChannel) {
  for (uInt32 a = 0; a < 256; a += 5)
    for (uInt32 b = 0; b < 256; b += 3) {
      const DColor c1 = a << 16 | (255 - a) << 8 | (a ^ b), c2 = b << 16 | (b / 2) << 8 | (255 - b);
      DColor expected = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const double v = 0.5 * double(c1 >> shift & 0xFF) + 0.5 * double(c2 >> shift & 0xFF);
        expected |= DColor(v) << shift;
      }
      DColor out = 0;
      DBlendColors(c1, c2, 0.5, &out);
      ASSERT_EQ(out, expected) << std::hex << c1 << " " << c2;
    }
}

// The edges of one colour asked for in turn with others, other fractions
// and system colours are each that colour's own: nothing of an earlier
// request is kept for a later one.
TEST_F(ColourModelTest, HilitesOfColoursInTurnAreEachTheirOwn) {
  DeclareScreen(32);
  const Rect place{20, 20, 60, 80};
  const WindHandle w = WCreate(kWStyleDocument, nullptr, Ignore, &place, 0, 1, 0);
  ASSERT_NE(w, 0);
  WSetPort(w);
  const struct {
    DColor colour;
    double lightFraction, darkFraction;
    DColor light, dark;
  } kCases[] = {
      {0x808080, 0.5, 0.5, 0xBFBFBF, 0x404040},   {0x4080C1, 0.5, 0.5, 0x9FBFE0, 0x204060},
      {0x808080, 0.25, 0.75, 0x9F9F9F, 0x202020}, {0x808080, 0.5, 0.5, 0xBFBFBF, 0x404040},
      {0x808080, 0.5, 0.25, 0xBFBFBF, 0x606060},
  };
  for (int pass = 0; pass < 2; ++pass)
    for (const auto &c : kCases) {
      DColor light = 0, dark = 0;
      DGetHilites(c.colour, &light, &dark, c.lightFraction, c.darkFraction);
      EXPECT_EQ(light, c.light) << std::hex << c.colour << " " << c.lightFraction;
      EXPECT_EQ(dark, c.dark) << std::hex << c.colour << " " << c.darkFraction;
    }
  // A system colour follows its table entry, not the last plain colour.
  DColor light = 0, dark = 0;
  const DColor system = 0x01000000 + 22;
  DColor entry = system;
  ASSERT_EQ(DResolveColor(&entry), 0);
  DGetHilites(system, &light, &dark, 0.5, 0.5);
  DColor wantLight = 0, wantDark = 0;
  DBlendColors(entry, 0xFFFFFF, 0.5, &wantLight);
  DBlendColors(entry, 0, 0.5, &wantDark);
  EXPECT_EQ(light, wantLight);
  EXPECT_EQ(dark, wantDark);
  WSetPort(0);
  WDestroy(w);
}

// The edges follow the depth recorded for the current window.
TEST_F(ColourModelTest, HilitesFollowTheCurrentWindowsDepth) {
  const struct {
    int32 screen;
    DColor light, dark;
  } kCases[] = {{4, 0xE4E4E4, 0x666666}, {1, 0x000000, 0x000000}, {32, 0x878F97, 0x081018}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.screen);
    DeclareScreen(c.screen);
    const Rect place{20, 20, 60, 80};
    const WindHandle w = WCreate(kWStyleDocument, nullptr, Ignore, &place, 0, 1, 0);
    ASSERT_NE(w, 0);
    ASSERT_EQ(WGetDepth(w), c.screen);
    WSetPort(w);
    DColor light = 0, dark = 0;
    DGetHilites(0x102030, &light, &dark, 0.5, 0.5);
    EXPECT_EQ(light, c.light);
    EXPECT_EQ(dark, c.dark);
    DGetHilites(0x102030, nullptr, &dark, 0.5, 0.5);  // either out may be missing
    DGetHilites(0x01000000, &light, &dark, 0.5, 0.5);
    EXPECT_EQ(light, 0x01000000u);
    EXPECT_EQ(dark, 0x01000000u);
    WSetPort(0);
    WDestroy(w);
  }
}

}  // namespace colour_model_test
