// The object table and device contexts: handles that are stale or of
// another type are refused, stock objects stay, objects a context holds
// stay until it lets them go, and saved states come back whole.
#include <cstring>
#include <iterator>

#include "platform/fonts.h"
#include "tests/platform/gdi/gdi_test_kit.h"

namespace gdi_object_test {
using namespace platform;
using gdi_test_kit::Canvas;
using GdiObjectTest = gdi_test_kit::GdiTest;

// The pen is deleted just before the brush is made, so that the brush takes over its slot. The old
// pen value and the brush then share their low 16 bits and differ only above them, and that
// difference alone must make the later calls refuse the pen.
TEST_F(GdiObjectTest, StaleAndWrongTypeHandlesAreRefused) {
  const HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  ASSERT_NE(pen, 0u);
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  ASSERT_TRUE(DeleteObject(pen));
  // The slot is used again at once, by an object of another type.
  const HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  ASSERT_NE(brush, 0u);
  EXPECT_NE(brush, pen);
  EXPECT_EQ(brush & 0xFFFF, pen & 0xFFFF) << "the freed slot is taken again";
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_FALSE(DeleteObject(pen));

  Canvas canvas(4, 4);
  EXPECT_EQ(SelectObject(canvas.dc(), pen), 0u) << "a stale handle is not selected";
  EXPECT_EQ(SelectObject(canvas.dc(), 0), 0u);
  // The value is 0x7FFFFFFF: its low 16 bits ask for slot 65535, so the lookup has to cope with
  // the highest slot number a handle can express.
  EXPECT_EQ(SelectObject(canvas.dc(), 0x7FFF0000u | 0xFFFFu), 0u) << "a handle never given out";
  EXPECT_EQ(SetROP2(brush, R2_XORPEN), 0) << "a brush is not a device context";
  EXPECT_EQ(CreatePatternBrush(brush), 0u) << "a brush is not a bitmap";
  EXPECT_EQ(SelectPalette(canvas.dc(), brush, false), 0u) << "a brush is not a palette";
  EXPECT_FALSE(DeleteDC(brush));
  // The refusal must leave the context alive, since the canvas still selects its old bitmap back
  // and calls DeleteDC when it goes out of scope.
  EXPECT_FALSE(DeleteObject(canvas.dc())) << "contexts go by DeleteDC only";
  // The brush was passed as a context, a bitmap and a palette above; that it can still be deleted
  // shows none of those calls took hold of it.
  EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiObjectTest, StockObjectsAreNeverDeletedAndNotCounted) {
  // Read before this test first asks for a stock object, so a stock pen that was counted on being
  // handed out would change the number. Brushes and palettes are compared by the fixture at the
  // end of the test.
  const int pens = GdiLiveObjects(OBJ_PEN);
  for (int which : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN,
                    NULL_PEN, DEFAULT_PALETTE}) {
    SCOPED_TRACE(which);
    const HGDIOBJ stock = GetStockObject(which);
    ASSERT_NE(stock, 0u);
    // Asking twice must give the same handle, not a new object each time; callers compare the
    // answers of SelectObject with these handles.
    EXPECT_EQ(GetStockObject(which), stock);
    EXPECT_FALSE(DeleteObject(stock));
    EXPECT_NE(GetObjectType(stock), 0u);
  }
  EXPECT_EQ(GetStockObject(9), 0u) << "no stock object of that number";
  EXPECT_EQ(GetStockObject(-1), 0u);
  EXPECT_EQ(GdiLiveObjects(OBJ_PEN), pens);
}

TEST_F(GdiObjectTest, ASelectedObjectIsNotDeletedUntilDeselected) {
  Canvas canvas(4, 4);
  const HPEN pen = CreatePen(PS_DASH, 1, RGB(9, 9, 9));
  const HGDIOBJ stockPen = SelectObject(canvas.dc(), pen);
  EXPECT_EQ(stockPen, GetStockObject(BLACK_PEN)) << "a new context starts with the black pen";
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), pen);
  EXPECT_EQ(SelectObject(canvas.dc(), stockPen), pen);
  // The refused deletion above is not remembered and carried out later: the pen is still alive
  // once deselected, and it takes this second call to remove it.
  EXPECT_TRUE(DeleteObject(pen));
}

// Selecting what a context already has returns at once: the previous
// object answered is the object itself, no work is counted, and the object
// is held once (one selection of another lets it be deleted). The answers
// around it stay those of the selections before.
TEST_F(GdiObjectTest, SelectingTheSelectedObjectAgainChangesNothing) {
  Canvas canvas(4, 4);
  const HDC dc = canvas.dc();
  const HPEN a = CreatePen(PS_SOLID, 1, RGB(1, 1, 1)), b = CreatePen(PS_SOLID, 1, RGB(2, 2, 2));
  const HBRUSH brush = CreateSolidBrush(RGB(3, 3, 3));
  LOGFONTA request{};
  // The fixture does not count fonts, so a font left behind would go unnoticed there; the deletion
  // at the end of this test is the check for it.
  request.lfHeight = 10;
  std::strcpy(request.lfFaceName, "ZrTest");
  const HFONT font = CreateFontIndirectA(&request);
  ASSERT_NE(font, 0u);
  const HGDIOBJ stockPen = GetStockObject(BLACK_PEN);
  // Each step gives the object to select, the previous one to be answered, and whether the work
  // count moves. Pen, brush and font are tracked apart: in step 8 pen a is selected again after
  // the brush, and the answer is a, the last pen from step 5, not the brush.
  const struct {
    HGDIOBJ select;
    HGDIOBJ previous;
    bool work;
  } kSteps[] = {
      {a, stockPen, true},
      {a, a, false},
      {b, a, true},
      {b, b, false},
      {b, b, false},
      {a, b, true},
      {brush, GetStockObject(WHITE_BRUSH), true},
      {brush, brush, false},
      {a, a, false},
      {font, GetStockObject(SYSTEM_FONT), true},
      {font, font, false},
  };
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    SCOPED_TRACE(i);
    // Read anew before each selection, so a step is judged by its own work only. The stock objects
    // were fetched while the table was built and do not count here.
    const uint64_t work = GdiWorkCount();
    EXPECT_EQ(SelectObject(dc, kSteps[i].select), kSteps[i].previous);
    EXPECT_EQ(GdiWorkCount() != work, kSteps[i].work);
  }
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), a);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
  // Each object was held once for all its selections: one selection of
  // another and it can go.
  EXPECT_TRUE(DeleteObject(b));
  // Pen a was the last pen the table selected, so it is still held; b was replaced in step 5 and
  // could go at once.
  EXPECT_FALSE(DeleteObject(a));
  EXPECT_EQ(SelectObject(dc, stockPen), a);
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), brush);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), font);
  EXPECT_TRUE(DeleteObject(font));
}

// A pen and a brush selected together are held as two selections would
// hold them: neither can be deleted while selected, and the pair they
// replace can once nothing else holds it. Objects of the wrong kind, a
// stale handle or an unknown context select nothing.
TEST_F(GdiObjectTest, APenAndABrushSelectedTogetherAreHeldAndLetGoAsTwoSelections) {
  Canvas canvas(4, 4);
  const HDC dc = canvas.dc();
  const HPEN pens[2] = {CreatePen(PS_SOLID, 1, RGB(1, 1, 1)), CreatePen(PS_SOLID, 1, RGB(2, 2, 2))};
  const HBRUSH brushes[2] = {CreateSolidBrush(RGB(3, 3, 3)), CreateSolidBrush(RGB(4, 4, 4))};
  ASSERT_TRUE(SelectPenAndBrush(dc, pens[0], brushes[0]));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pens[0]);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brushes[0]);
  EXPECT_FALSE(DeleteObject(pens[0]));
  EXPECT_FALSE(DeleteObject(brushes[0]));

  ASSERT_TRUE(SelectPenAndBrush(dc, pens[1], brushes[1]));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pens[1]);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brushes[1]);
  EXPECT_TRUE(DeleteObject(pens[0])) << "the replaced pen is let go";
  EXPECT_TRUE(DeleteObject(brushes[0])) << "the replaced brush is let go";

  // One of the two selected already: the other changes, each held once.
  const HBRUSH third = CreateSolidBrush(RGB(5, 5, 5));
  ASSERT_TRUE(SelectPenAndBrush(dc, pens[1], third));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), third);
  EXPECT_TRUE(DeleteObject(brushes[1]));

  // Made and deleted at once, to have a value that was once a real pen handle but whose object is
  // gone, which is a different case from 0.
  const HPEN stale = CreatePen(PS_SOLID, 1, RGB(6, 6, 6));
  ASSERT_TRUE(DeleteObject(stale));
  // In order: pen and brush swapped, a pen in the brush's place, a deleted pen, no brush, and no
  // context. After each one the context must still have pens[1] and the third brush.
  const struct {
    HDC dc;
    HGDIOBJ pen, brush;
  } kRefused[] = {
      {dc, third, pens[1]}, {dc, pens[1], pens[1]}, {dc, stale, third}, {dc, pens[1], 0}, {0, pens[1], third},
  };
  for (size_t i = 0; i < std::size(kRefused); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(SelectPenAndBrush(kRefused[i].dc, kRefused[i].pen, kRefused[i].brush));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pens[1]);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), third);
  }

  // The stock pair has to go in first, as selected objects refuse deletion. pens[1] was passed to
  // two successful calls, yet this one replacement must be enough to free it.
  ASSERT_TRUE(SelectPenAndBrush(dc, GetStockObject(BLACK_PEN), GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(DeleteObject(pens[1]));
  EXPECT_TRUE(DeleteObject(third));
}

TEST_F(GdiObjectTest, ABitmapIsSelectedIntoOneContextAtATime) {
  Canvas canvas(4, 4);
  const HDC other = CreateCompatibleDC(canvas.dc());
  ASSERT_NE(other, 0u);
  EXPECT_EQ(GetObjectType(other), OBJ_MEMDC);
  // This bitmap has been selected into the canvas's context since the canvas was made. The handle
  // is live and of the right type, so the only ground for the refusal below is that another
  // context holds it.
  const HBITMAP held = HBITMAP(GetCurrentObject(canvas.dc(), OBJ_BITMAP));
  EXPECT_EQ(SelectObject(other, held), 0u);
  // Made before anything is selected into the new context: the depth comes from the bitmap the
  // context holds at this moment, one bit, and not from the 32-bit canvas the context was made
  // like.
  const HBITMAP mine = CreateCompatibleBitmap(other, 3, 2);
  const HGDIOBJ first = SelectObject(other, mine);
  EXPECT_NE(first, 0u) << "a memory context starts with a bitmap of its own";
  BITMAP info{};
  ASSERT_EQ(GetObject(first, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 1);
  EXPECT_EQ(info.bmHeight, 1);
  EXPECT_EQ(info.bmBitsPixel, 1);
  ASSERT_EQ(GetObject(mine, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(info.bmBitsPixel, 1) << "a context still holding its one-bit bitmap makes one-bit bitmaps";
  // A buffer one byte too small for a BITMAP is answered with 0, where a full one gives the size
  // written.
  EXPECT_EQ(GetObject(mine, sizeof info - 1, &info), 0);
  // The context is deleted with the 3 x 2 bitmap still selected, so the deletion after it succeeds
  // only if DeleteDC let go. The 1 x 1 bitmap is not deleted by the test, and the fixture's bitmap
  // count must match all the same.
  EXPECT_TRUE(DeleteDC(other)) << "deleting the context lets its bitmap go";
  EXPECT_TRUE(DeleteObject(mine));
}

// A memory context made like another takes that context's depth, whatever
// the screen's; one made like no context takes the screen's depth then.
TEST_F(GdiObjectTest, AMemoryContextTakesTheDepthOfTheContextItIsMadeLike) {
  const MonitorConfig eightBits{{0, 0, 1024, 768}, {0, 0, 1024, 768}, 8, 96};
  ASSERT_TRUE(SetMonitors(&eightBits, 1));
  const HDC ofEightBitScreen = CreateCompatibleDC(0);
  // The default screen is put back before the next assertion, which ends the test if it fails and
  // would otherwise leave later tests on an 8-bit screen. The first context must go on reporting 8
  // bits after this change.
  ASSERT_TRUE(SetMonitors(nullptr, 0));
  ASSERT_NE(ofEightBitScreen, 0u);
  const HDC ofDefaultScreen = CreateCompatibleDC(0);
  // The screen is 32 bits deep by now, so a depth of 8 here can only come from the context passed
  // in.
  const HDC likeEightBits = CreateCompatibleDC(ofEightBitScreen);
  const HDC likeDefault = CreateCompatibleDC(ofDefaultScreen);
  const struct {
    const char *name;
    HDC dc;
    int bits;
  } cases[] = {{"made like the 8-bit screen", ofEightBitScreen, 8},
               {"made like the default screen", ofDefaultScreen, 32},
               {"like the 8-bit screen's context", likeEightBits, 8},
               {"like the default screen's context", likeDefault, 32}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.dc, 0u);
    EXPECT_EQ(GetDeviceCaps(c.dc, BITSPIXEL), c.bits);
  }
  const HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  // Only 0 stands for the screen; a handle of another type is refused, not treated as if none had
  // been given.
  EXPECT_EQ(CreateCompatibleDC(pen), 0u) << "a pen is not a context to be made like";
  EXPECT_TRUE(DeleteObject(pen));
  for (const auto &c : cases) EXPECT_TRUE(DeleteDC(c.dc));
}

// Deleting a context lets go of the palette it selects, as of its bitmap.
TEST_F(GdiObjectTest, DeletingAContextLetsItsPaletteGo) {
  Canvas canvas(2, 2);
  const HDC memory = CreateCompatibleDC(canvas.dc());
  ASSERT_NE(memory, 0u);
  LOGPALETTE logical{};
  logical.palVersion = 0x300;
  // LOGPALETTE declares room for one entry, so a palette of one colour needs no memory beyond the
  // structure itself.
  logical.palNumEntries = 1;
  logical.palPalEntry[0] = PALETTEENTRY{10, 20, 30, 0};
  const HPALETTE palette = CreatePalette(&logical);
  ASSERT_NE(palette, 0u);
  EXPECT_EQ(SelectPalette(memory, palette, false), GetStockObject(DEFAULT_PALETTE));
  EXPECT_FALSE(DeleteObject(palette)) << "a selected palette stays";
  // The default palette is not selected back first: the deletion of the context itself has to
  // release the palette, or the next line fails.
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteObject(palette));
}

TEST_F(GdiObjectTest, PensAndBrushesRefuseWhatTheyCannotDraw) {
  const LOGBRUSH solid{BS_SOLID, RGB(1, 1, 1), 0};
  const LOGBRUSH hatched{2, RGB(1, 1, 1), 0};
  struct Case {
    const char *what;
    // The calls run while the table is built, so everything has been tried before the loop looks
    // at the answers. An object made by mistake would also show up in the fixture's counts.
    HGDIOBJ made;
  } cases[] = {
      {"an unknown pen style", CreatePen(7, 1, 0)},
      {"a negative width", CreatePen(PS_SOLID, -1, 0)},
      {"cap bits on a plain pen", CreatePen(PS_SOLID | PS_ENDCAP_FLAT, 3, 0)},
      {"a wide cosmetic pen", ExtCreatePen(PS_COSMETIC | PS_SOLID, 2, &solid, 0, nullptr)},
      {"a geometric pen of a hatched brush", ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 2, &hatched, 0, nullptr)},
      {"a user style", ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 2, &solid, 1, nullptr)},
      {"square caps", ExtCreatePen(PS_GEOMETRIC | PS_SOLID | 0x100, 2, &solid, 0, nullptr)},
      {"a hatched brush", CreateBrushIndirect(&hatched)},
      {"a pattern brush of nothing", CreatePatternBrush(0)},
  };
  for (const Case &c : cases) EXPECT_EQ(c.made, 0u) << c.what;
  // The accepted counterpart to the refusals above: flat caps, dashes and a width of 3 are fine on
  // a geometric pen with a solid brush, and the result reports the extended pen type.
  const HPEN flat = ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_ROUND, 3, &solid, 0, nullptr);
  ASSERT_NE(flat, 0u);
  EXPECT_EQ(GetObjectType(flat), OBJ_EXTPEN);
  EXPECT_TRUE(DeleteObject(flat));
  // Exactly enough for the bitmap asked for: 4 rows of 4 pixels at one byte each, with no padding
  // as a row is already an even number of bytes. The refusal is therefore due to the depth, not to
  // missing data.
  const uint8_t indices[16] = {};
  EXPECT_EQ(CreateBitmap(4, 4, 1, 8, indices), 0u) << "eight-bit rows would need the device's palette";
  // Without initial pixels there are no colours to interpret, so the depth of 8 refused above is
  // accepted here.
  for (uint32_t depth : {4u, 8u}) {
    const HBITMAP empty = CreateBitmap(8, 8, 1, depth, nullptr);
    ASSERT_NE(empty, 0u) << depth;
    BITMAP info{};
    ASSERT_EQ(GetObject(empty, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, depth);
    EXPECT_TRUE(DeleteObject(empty));
  }
  EXPECT_EQ(CreateBitmap(8, 8, 1, 2, nullptr), 0u);
}

TEST_F(GdiObjectTest, SaveAndRestoreBringBackTheWholeState) {
  Canvas canvas(4, 4);
  const HDC dc = canvas.dc();
  const HPEN pen = CreatePen(PS_DOT, 1, RGB(1, 0, 0));
  const HBRUSH brush = CreateSolidBrush(RGB(0, 1, 0));
  SetROP2(dc, R2_XORPEN);
  SetBkColor(dc, RGB(7, 7, 7));
  MoveToEx(dc, 3, 2, nullptr);
  // SaveDC answers the number of the saved state, counted from 1. State 1 holds the XOR mode, the
  // background colour and the position (3, 2) set above; what is set from here on must vanish when
  // it is restored.
  ASSERT_EQ(SaveDC(dc), 1);
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  const HGDIOBJ oldBrush = SelectObject(dc, brush);
  SetROP2(dc, R2_NOT);
  SetBkMode(dc, TRANSPARENT);
  SetPolyFillMode(dc, WINDING);
  SetBrushOrgEx(dc, 3, 5, nullptr);
  SetTextColor(dc, RGB(1, 2, 3));
  MoveToEx(dc, 1, 1, nullptr);
  ASSERT_EQ(SaveDC(dc), 2);
  // Set after the second save, so it belongs to the current state only; restoring state 2 must
  // bring back R2_NOT.
  SetROP2(dc, R2_BLACK);
  EXPECT_FALSE(DeleteObject(pen)) << "the saved states hold the pen";

  // Two states are saved. Positive numbers name a state and negative ones count back from the
  // current one: -1 is state 2, -2 is state 1, and -3 is before the first. The refused calls must
  // leave both states in place for the restores below.
  EXPECT_FALSE(RestoreDC(dc, 3));
  EXPECT_FALSE(RestoreDC(dc, 0));
  EXPECT_FALSE(RestoreDC(dc, -3));
  ASSERT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetROP2(dc), R2_NOT);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  ASSERT_TRUE(RestoreDC(dc, 1)) << "restoring further back drops the states above";
  // Restoring a state also removes it, so nothing is left to restore after state 1.
  EXPECT_FALSE(RestoreDC(dc, 1));
  EXPECT_EQ(GetROP2(dc), R2_XORPEN);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetBkColor(dc), RGB(7, 7, 7));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
  POINT p{};
  GetBrushOrgEx(dc, &p);
  EXPECT_EQ(p.x, 0);
  GetCurrentPositionEx(dc, &p);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 2);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), oldPen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), oldBrush);
  // Neither object was deselected by hand: restoring put the old pen and brush back and dropped
  // the saved state that held these two, which is what lets them be deleted.
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiObjectTest, AttributesRefuseValuesOutOfRange) {
  Canvas canvas(2, 2);
  const HDC dc = canvas.dc();
  EXPECT_EQ(SetROP2(dc, 0), 0);
  EXPECT_EQ(SetROP2(dc, 17), 0);
  // The modes run from 1 (R2_BLACK) to 16 (R2_WHITE), so this is the highest one accepted. The
  // answer is the previous mode, still the default, which shows that the refused 0 and 17 changed
  // nothing.
  EXPECT_EQ(SetROP2(dc, R2_WHITE), R2_COPYPEN);
  EXPECT_EQ(SetBkMode(dc, 3), 0);
  EXPECT_EQ(SetPolyFillMode(dc, 0), 0);
  EXPECT_EQ(SetMapMode(dc, 2), 0);
  // Failure cannot be told by 0 here, because 0 is black and a possible previous colour.
  EXPECT_EQ(SetBkColor(dc, 0x05000000), CLR_INVALID);
  // The window extent is what coordinates are divided by when they are mapped, so it must not be
  // zero.
  EXPECT_FALSE(SetWindowExtEx(dc, 0, 1, nullptr));
  EXPECT_EQ(GetROP2(dc), R2_WHITE);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
}

TEST_F(GdiObjectTest, DeviceCapabilitiesFollowTheScreen) {
  Canvas canvas(2, 2);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), PLANES), 1);
  // The resolution is the screen's, not that of the 2 x 2 bitmap selected into the context.
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), VERTRES), 768);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), LOGPIXELSY), 96);
  // At more than 8 bits a pixel there is no colour table to count, which is reported as -1.
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), NUMCOLORS), -1);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), TECHNOLOGY), DT_RASDISPLAY);
  // Here 0 does not stand for the screen, as it does for CreateCompatibleDC; it is no context, and
  // the answer is 0.
  EXPECT_EQ(GetDeviceCaps(0, BITSPIXEL), 0);
}
}  // namespace gdi_object_test
