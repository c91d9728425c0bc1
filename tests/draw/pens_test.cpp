// Pens: the four start-up pens, states copied and changed field by field,
// the table's growth and reuse, refused transfer modes and indexes, the
// platform work a selection does or saves (counted by the platform), the
// colour cache's eviction, the context's state after a selection (raster
// operation, fill mode, brush origin, colours), black-and-white overrides,
// printer widths, and a shutdown that gives back every platform object.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/pen_internal.h"
#include "tests/draw/draw_fixture.h"

namespace pens_test {
using draw_fixture::DrawTest;

const Rect kPlace{100, 100, 160, 200};
constexpr uInt8 kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uInt8 kChecker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

PenState State(DColor fore, DColor back, const uInt8 (&pattern)[8], int16 size = 1, int16 mode = 0) {
  PenState s{};
  s.foreColor = fore;
  s.backColor = back;
  std::memcpy(s.pattern, pattern, 8);
  s.size = size;
  s.mode = mode;
  return s;
}

struct Live {
  int pens, brushes, bitmaps;
  bool operator==(const Live &) const = default;
};
Live LiveNow() {
  return {platform::GdiLiveObjects(platform::OBJ_PEN), platform::GdiLiveObjects(platform::OBJ_BRUSH),
          platform::GdiLiveObjects(platform::OBJ_BITMAP)};
}

class PensTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    draw_fixture::LoadTestPalette();
    before_ = LiveNow();
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    scratch_ = gPens.scratchRegion;
    ASSERT_EQ(platform::GetObjectType(platform::HGDIOBJ(scratch_)), platform::OBJ_REGION);
  }
  void TearDown() override {
    WSetPort(0);
    DDisposeDrawMgr();
    EXPECT_EQ(LiveNow(), before_) << "the drawing manager gives back every object it made";
    EXPECT_EQ(platform::GetObjectType(platform::HGDIOBJ(scratch_)), 0u) << "the scratch region too";
    DrawTest::TearDown();
  }
  platform::HDC Dc() const { return platform::HDC(gPort.hdc); }

  Live before_{};
  uintptr_t scratch_ = 0;
};

TEST_F(PensTest, TheFourStartUpPens) {
  PenState s{};
  ASSERT_EQ(DGetPenState(kNormalPen, kPenAll, &s), kErrNone);
  EXPECT_EQ(s.foreColor, 0u);
  EXPECT_EQ(s.backColor, 0xFFFFFFu);
  EXPECT_EQ(std::memcmp(s.pattern, kSolid, 8), 0);
  EXPECT_EQ(s.size, 1);
  EXPECT_EQ(Pen(kNormalPen).gdiPen, 0u) << "the normal pen takes its objects from the cache";
  EXPECT_EQ(Pen(kNormalPen).gdiBrush, 0u);
  ASSERT_EQ(DGetPenState(kNormalPenCopy, kPenAll, &s), kErrNone);
  EXPECT_EQ(s.backColor, 0xFFFFFFu);
  EXPECT_NE(Pen(kNormalPenCopy).gdiPen, 0u);
  ASSERT_EQ(DGetPenState(kGrayOutPen, kPenAll, &s), kErrNone);
  EXPECT_EQ(std::memcmp(s.pattern, kChecker, 8), 0);
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(gGrayPatPen, 4);
  ASSERT_EQ(DGetPenState(gGrayPatPen, kPenAll, &s), kErrNone);
  EXPECT_EQ(s.pattern[0], 0x55);
  EXPECT_EQ(s.pattern[1], 0xAA);
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(gPens.count, 10);
}

TEST_F(PensTest, StatesAreCopiedFieldByField) {
  const PenState wanted = State(0x01000000, 0x123456, kChecker, 3, 2);
  const int32 pen = DNewPen(gGrayPatPen, kPenFore | kPenSize | kPenMode, &wanted);
  ASSERT_GT(pen, 4);
  PenState s{};
  ASSERT_EQ(DGetPenState(pen, kPenAll, &s), kErrNone);
  EXPECT_EQ(s.foreColor, 0u) << "transparent is stored as black";
  EXPECT_EQ(s.backColor, 0xFFFFFFu) << "from the template";
  EXPECT_EQ(s.pattern[0], 0x55) << "from the template";
  EXPECT_EQ(s.size, 3);
  EXPECT_EQ(s.mode, 2);
  EXPECT_EQ(Pen(pen).foreRef, 0x02FFFFFFu) << "an xor pen draws in white";
  // A masked read leaves the other fields alone.
  PenState partial = State(7, 7, kSolid, 7, 7);
  ASSERT_EQ(DGetPenState(pen, kPenSize, &partial), kErrNone);
  EXPECT_EQ(partial.size, 3);
  EXPECT_EQ(partial.foreColor, 7u);
  EXPECT_EQ(DNewPen(99, 0, nullptr), 0) << "no such template";
}

TEST_F(PensTest, BadIndexesAndTransferModesAreRefused) {
  const PenState s = State(0xFF0000, 0, kSolid, 1, 0);
  const struct {
    int32 pen;
    MgErr get, set;
  } kIndexes[] = {{0, 18, 18}, {kNormalPen, 0, 18}, {kNormalPenCopy, 0, 0}, {10, 18, 18}, {-5, 18, 18}};
  for (const auto &c : kIndexes) {
    PenState out{};
    EXPECT_EQ(DGetPenState(c.pen, kPenAll, &out), c.get) << c.pen;
    EXPECT_EQ(DSetPenState(c.pen, kPenFore, &s), c.set) << c.pen;
  }
  PenState normal{};
  ASSERT_EQ(DGetPenState(kNormalPen, kPenAll, &normal), kErrNone);
  EXPECT_EQ(normal.foreColor, 0u) << "the normal pen is not changed";

  // A mode outside 0..7, as a stored picture may hold, makes no pen and
  // changes none.
  const int32 pen = DNewPen(-1, 0, nullptr);
  ASSERT_GT(pen, 0);
  for (int16 mode : {int16(-1), int16(8), int16(100)}) {
    SCOPED_TRACE(mode);
    const PenState bad = State(0xFF0000, 0, kSolid, 2, mode);
    EXPECT_EQ(DNewPen(-1, kPenMode, &bad), 0);
    EXPECT_EQ(DSetPenState(pen, kPenMode | kPenSize, &bad), 18);
    PenState out{};
    ASSERT_EQ(DGetPenState(pen, kPenAll, &out), kErrNone);
    EXPECT_EQ(out.mode, 0);
    EXPECT_EQ(out.size, 1);
  }
}

TEST_F(PensTest, TheTableGrowsByTenAndReusesFreedEntries) {
  std::vector<int32> made;
  for (int32 i = 5; i <= 9; ++i) made.push_back(DNewPen(-1, 0, nullptr));
  EXPECT_EQ(made.back(), 9);
  EXPECT_EQ(gPens.count, 10);
  EXPECT_EQ(DNewPen(-1, 0, nullptr), 10) << "the table is full: it grows";
  EXPECT_EQ(gPens.count, 20);
  EXPECT_EQ(DDestroyPen(6), kErrNone);
  EXPECT_EQ(Pen(6).gdiPen, 0u);
  EXPECT_EQ(DNewPen(-1, 0, nullptr), 6) << "a freed entry before growth";
  // The normal pens are never freed.
  EXPECT_EQ(DDestroyPen(kNormalPen), kErrNone);
  EXPECT_EQ(DDestroyPen(99), kErrNone);
  EXPECT_NE(Pen(kNormalPen).flags & kPenEntryInUse, 0);
}

// Setting what a pen already has makes nothing; colours of an xor pen
// make nothing either; other changes make new objects.
TEST_F(PensTest, OnlyRealChangesRebuildTheObjects) {
  const PenState start = State(0xFF0000, 0x00FF00, kSolid, 1, 0);
  const int32 pen = DNewPen(-1, kPenFore | kPenBack, &start);
  const PenState xorState = State(0, 0, kSolid, 1, 2);
  const int32 xorPen = DNewPen(-1, kPenMode, &xorState);
  ASSERT_GT(pen, 0);
  ASSERT_GT(xorPen, 0);
  const struct {
    const char *what;
    int32 pen, mask;
    PenState state;
    bool rebuilt;
  } kCases[] = {
      {"same colours", pen, kPenFore | kPenBack, start, false},
      {"same pattern and size", pen, kPenPattern | kPenSize, start, false},
      {"new fore colour", pen, kPenFore, State(0x0000FF, 0, kSolid), true},
      {"new size", pen, kPenSize, State(0, 0, kSolid, 3), true},
      {"fill rule only", pen, kPenFillRule,
       [] {
         PenState s{};
         s.fillRule = 1;
         return s;
       }(),
       false},
      {"xor pen's colours", xorPen, kPenFore | kPenBack, State(0x123456, 0x654321, kSolid), false},
      {"xor pen's pattern", xorPen, kPenPattern, State(0, 0, kChecker), true},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    const uInt32 oldPen = Pen(c.pen).gdiPen;
    const uint64_t work = platform::GdiWorkCount();
    ASSERT_EQ(DSetPenState(c.pen, c.mask, &c.state), kErrNone);
    EXPECT_EQ(Pen(c.pen).gdiPen != oldPen, c.rebuilt);
    if (!c.rebuilt) {
      EXPECT_EQ(platform::GdiWorkCount(), work);
    }
  }
}

// The context's state after a selection: raster operation, fill mode,
// text and background colours.
TEST_F(PensTest, SelectingAPenSetsTheContext) {
  MakePort(kPlace);
  const struct {
    int16 mode;
    int32 fillRule;
    int rop2, fillMode;
    uInt32 text, background;
  } kCases[] = {
      {0, 0, platform::R2_COPYPEN, platform::ALTERNATE, 0x02563412, 0x02000099},
      {1, 1, platform::R2_MERGEPEN, platform::WINDING, 0x02563412, 0x02000000},
      {2, 0, platform::R2_XORPEN, platform::ALTERNATE, 0x02FFFFFF, 0x02000000},
      {3, 0, platform::R2_MASKNOTPEN, platform::ALTERNATE, 0x02563412, 0x02000099},
      {4, 0, platform::R2_NOTCOPYPEN, platform::ALTERNATE, 0x02563412, 0x02000099},
      {5, 0, platform::R2_MERGENOTPEN, platform::ALTERNATE, 0x02563412, 0x02000099},
      {6, 0, platform::R2_NOTXORPEN, platform::ALTERNATE, 0x02FFFFFF, 0x02000000},
      {7, 1, platform::R2_MASKPEN, platform::WINDING, 0x02563412, 0x02000099},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.mode);
    PenState s = State(0x123456, 0x990000, kSolid, 1, c.mode);
    s.fillRule = c.fillRule;
    const int32 pen = DNewPen(-1, kPenAll, &s);
    ASSERT_GT(pen, 0);
    DSelectPen(pen, 0, 0);
    EXPECT_EQ(platform::GetROP2(Dc()), c.rop2);
    EXPECT_EQ(platform::GetPolyFillMode(Dc()), c.fillMode);
    EXPECT_EQ(platform::GetTextColor(Dc()), c.text);
    EXPECT_EQ(platform::GetBkColor(Dc()), c.background);
    EXPECT_EQ(platform::GetCurrentObject(Dc(), platform::OBJ_PEN), Pen(pen).gdiPen);
    EXPECT_EQ(platform::GetCurrentObject(Dc(), platform::OBJ_BRUSH), Pen(pen).gdiBrush);
    DSelectNormPen(0, 0);
    EXPECT_EQ(platform::GetROP2(Dc()), platform::R2_COPYPEN) << "the normal pen copies";
    EXPECT_EQ(DDestroyPen(pen), kErrNone);
  }
}

// A patterned brush keeps its place on the screen: its origin follows the
// window's screen position modulo 8, taken again when the window moved.
TEST_F(PensTest, APatternIsAlignedToTheWindowsPlaceOnTheScreen) {
  const WindHandle w = MakePort(kPlace);
  int32 firstH = -1, firstV = -1;
  for (int16 left : {int16(100), int16(103), int16(109), int16(96), int16(7)}) {
    SCOPED_TRACE(left);
    WMove(w, left, 45);
    WSetPort(0);
    WSetPort(w);
    DSelectPen(kGrayOutPen, 0, 0);
    platform::POINT origin{-1, -1};
    ASSERT_TRUE(platform::GetBrushOrgEx(Dc(), &origin));
    ASSERT_GE(origin.x, 0);
    ASSERT_LT(origin.x, 8);
    if (firstH < 0) {
      firstH = origin.x;
      firstV = origin.y;
    }
    EXPECT_EQ(origin.x, ((firstH + left - 100) % 8 + 8) % 8);
    EXPECT_EQ(origin.y, firstV);
    EXPECT_EQ(Pen(kGrayOutPen).brushOriginH, origin.x);
    EXPECT_EQ(Pen(kGrayOutPen).brushOriginV, origin.y);
    DSelectNormPen(0, 0);
  }
}

TEST_F(PensTest, TheSameNormalPenTwiceDoesNoWork) {
  MakePort(kPlace);
  DSelectNormPen(0x336699, 0);
  const uint64_t work = platform::GdiWorkCount();
  DSelectNormPen(0x336699, 0);
  EXPECT_EQ(platform::GdiWorkCount(), work);
  DSelectNormPen(0x336699, 0xFFFFFF);  // the black-and-white colour is not used here
  EXPECT_EQ(platform::GdiWorkCount(), work);
  DSelectNormPen(0x996633, 0);
  EXPECT_GT(platform::GdiWorkCount(), work);
  EXPECT_EQ(platform::GetCurrentObject(Dc(), platform::OBJ_BRUSH), Pen(kNormalPen).gdiBrush);
}

// With more than 24 palette colours cached, the least used entry gives
// its objects back, never the one just selected.
TEST_F(PensTest, TheTwentyFifthColourEvictsTheLeastUsedEntry) {
  MakePort(kPlace);
  std::vector<DColor> colours;  // 25 cube colours of distinct palette indexes
  for (uInt32 i = 0; i < 25; ++i) colours.push_back((i % 6) * 0x330000 + (i / 6) * 0x3300 + 0x33);
  std::vector<int32> index;
  for (DColor c : colours) index.push_back(DColorToIndex(c, 8, nullptr));
  // Selected in turn, so that every selection counts: the first colour 3
  // times, the fifth once, the others twice.
  for (int32 round = 0; round < 3; ++round)
    for (int32 k = 0; k < 24; ++k)
      if (round == 0 || (round == 1 && k != 4) || (round == 2 && k == 0)) DSelectNormPen(colours[size_t(k)], 0);
  ASSERT_EQ(gPens.cacheFilled, 24);
  ASSERT_EQ(gPens.cache[index[4]].useCount, 1u);
  const Live live = LiveNow();
  DSelectNormPen(colours[24], 0);
  EXPECT_EQ(gPens.cacheFilled, 24);
  EXPECT_EQ(gPens.cache[index[4]].useCount, 0u) << "the least used";
  EXPECT_EQ(gPens.cache[index[4]].gdiPen, 0u);
  EXPECT_EQ(gPens.cache[index[24]].useCount, 1u) << "the one just selected stays";
  EXPECT_NE(gPens.cache[index[24]].gdiBrush, 0u);
  EXPECT_EQ(LiveNow(), live) << "one pair made, one given back";
}

// A colour the palette lacks gets a pair of its own on a deep port, kept
// among the last eight such colours: selected again it makes no new
// objects, and the ninth other colour gives back the pair selected
// longest ago. On a port of 8 bits the palette's colour is cached instead.
TEST_F(PensTest, ColoursOutsideThePaletteTakeAnExtraPairOnDeepPorts) {
  MakePort(kPlace);
  ASSERT_GT(gPort.depth, 8);
  DSelectNormPen(0x123456, 0);
  const uInt32 first = Pen(kNormalPen).gdiBrush, firstPen = Pen(kNormalPen).gdiPen;
  ASSERT_NE(first, 0u);
  ASSERT_NE(firstPen, 0u);
  EXPECT_NE(first, gPens.cache[DColorToIndex(0x123456, 8, nullptr)].gdiBrush) << "not the palette's pair";
  const Live live = LiveNow();
  DSelectNormPen(0x654321, 0);
  EXPECT_NE(Pen(kNormalPen).gdiBrush, first);
  const Live two = {live.pens + 1, live.brushes + 1, live.bitmaps};
  EXPECT_EQ(LiveNow(), two) << "a second pair, the first kept";
  DSelectNormPen(0x123456, 0);
  EXPECT_EQ(Pen(kNormalPen).gdiBrush, first) << "the kept pair again";
  EXPECT_EQ(Pen(kNormalPen).gdiPen, firstPen);
  EXPECT_EQ(LiveNow(), two) << "no new objects";
  DSelectNormPen(0x336699, 0);  // a palette colour: from the cache
  EXPECT_EQ(Pen(kNormalPen).gdiBrush, gPens.cache[DColorToIndex(0x336699, 8, nullptr)].gdiBrush);
  // 0x654321 was selected longest ago; seven more colours fill the eight
  // pairs, and the next one takes its place.
  const uInt32 second = [] {
    DSelectNormPen(0x654321, 0);
    return Pen(kNormalPen).gdiBrush;
  }();
  DSelectNormPen(0x123456, 0);
  for (DColor c = 0x010203; c < 0x010203 + 6; ++c) DSelectNormPen(c, 0);
  EXPECT_NE(platform::GetObjectType(second), 0u) << "eight pairs kept";
  DSelectNormPen(0x0A0B0C, 0);
  EXPECT_EQ(platform::GetObjectType(second), 0u) << "the pair selected longest ago is deleted";
  EXPECT_NE(platform::GetObjectType(first), 0u) << "a pair selected since stays";
  EXPECT_NE(platform::GetObjectType(Pen(kNormalPen).gdiBrush), 0u);
}

// On a black-and-white port a private pen paints with the colours passed;
// on a colour port with its own.
TEST_F(PensTest, BlackAndWhitePortsTakeTheColoursPassed) {
  MakePort(kPlace);
  const PenState own = State(0x00FF00, 0x0000FF, kSolid);
  const int32 pen = DNewPen(-1, kPenFore | kPenBack, &own);
  DSetBW(1);
  DSelectPen(pen, 0xFFFFFF, 0x000000);
  EXPECT_EQ(platform::GetTextColor(Dc()), 0x02FFFFFFu);
  EXPECT_EQ(platform::GetBkColor(Dc()), 0x02000000u);
  EXPECT_NE(Pen(pen).flags & kPenEntryOverride, 0);
  DSetBW(0);
  DSelectPen(pen, 0xFFFFFF, 0x000000);
  EXPECT_EQ(platform::GetTextColor(Dc()), 0x0200FF00u);
  EXPECT_EQ(platform::GetBkColor(Dc()), 0x02FF0000u);
  EXPECT_EQ(Pen(pen).flags & kPenEntryOverride, 0);
  PenState s{};
  ASSERT_EQ(DGetPenState(pen, kPenFore, &s), kErrNone);
  EXPECT_EQ(s.foreColor, 0x00FF00u);
}

// The transparent normal pen selects pen 1 and remembers transparency;
// saving and restoring the current pen keeps it.
TEST_F(PensTest, TheTransparentNormalPenIsSavedAndRestored) {
  MakePort(kPlace);
  DSelectNormPen(kDTransparent, 0);
  EXPECT_EQ(gPens.penTransparent, 1);
  EXPECT_EQ(gPens.curPen, kNormalPen);
  SavedPen saved{};
  DSaveCurPen(&saved);
  EXPECT_EQ(saved.pen, kNormalPen);
  EXPECT_EQ(saved.colour, kDTransparent);
  DSelectNormPen(0x336699, 0);
  EXPECT_EQ(gPens.penTransparent, 0);
  DRestoreCurPen(&saved);
  EXPECT_EQ(gPens.penTransparent, 1);
  DSelectPen(kGrayOutPen, 0, 0);
  DSaveCurPen(&saved);
  EXPECT_EQ(saved.pen, kGrayOutPen);
  DSelectNormPen(0, 0);
  DRestoreCurPen(&saved);
  EXPECT_EQ(gPens.curPen, kGrayOutPen);
  DForgetCurPen();
  EXPECT_EQ(gPens.curPen, 0);
}

TEST_F(PensTest, PrinterWidthsScaleByTheResolution) {
  EXPECT_EQ(DScalePenSize(2), 2) << "not printing";
  gPort.printing = 1;
  EXPECT_EQ(DScalePenSize(2), 16) << "600 dots per inch: factor 8";
  EXPECT_EQ(DScalePenSize(0), 0);
  gPort.printing = 0;
}

// Shutdown deletes what the cache, the extra pair and private pens hold
// (checked against the counts from before start-up by the fixture).
TEST_F(PensTest, ShutdownGivesBackEveryObject) {
  MakePort(kPlace);
  for (DColor c : {0x000000u, 0x336699u, 0x123456u, 0xFFFFFFu}) DSelectNormPen(c, 0);
  const PenState patterned = State(0xFF0000, 0, kChecker, 3, 0);
  ASSERT_GT(DNewPen(-1, kPenAll, &patterned), 0);
  DSelectPen(gGrayPatPen, 0, 0);
  DSelectNormPen(kDTransparent, 0);
  EXPECT_GT(LiveNow().brushes, before_.brushes);
}

}  // namespace pens_test
