// The metafile's own mapping as the player keeps it (mapping modes,
// origins, extents, world transforms), the frame mapped onto the
// rectangle, and transforms the player refuses.
#include <functional>

#include "tests/platform/gdi/metafile/metafile_play_kit.h"
#include "tests/support/emf_writer.h"

namespace metafile_play_mapping_test {
using namespace platform;
using gdi_test_kit::Canvas;
using metafile_play_kit::kBlueRef;
using metafile_play_kit::PlayBytes;
using metafile_play_kit::Shows;
using MetafilePlayMappingTest = gdi_test_kit::GdiTest;
namespace ew = emf_writer;

// These are the mapping mode numbers as the records store them. The two metric modes count upwards
// as positive y, hence the negative coordinates in their cases.
constexpr uint32_t kIsotropic = 7, kLoMetric = 2, kHiMetric = 3;
// The ways a record can modify the world transform: reset it, apply the given one before the
// current one (left), or apply it after (right).
constexpr uint32_t kIdentity = 1, kLeft = 2, kRight = 3;

// The box that follows is filled without an outline up to its exclusive edges, so {1, 1, 5, 3}
// covers exactly the pixels (1, 1) to (4, 2). Call it before drawing, since it takes object slot
// 1.
void BlueFill(ew::EmfWriter &w) {
  w.CreateBrush(1, BS_SOLID, kBlueRef).SelectObject(1).SelectObject(ew::Stock(NULL_PEN));
}

// Each mapping draws the rectangle of pixels (1, 1) to (4, 2).
const struct {
  const char *name;
  std::function<void(ew::EmfWriter &)> draw;
} kMappings[] = {
    {"anisotropic, ten units a pixel",
     [](ew::EmfWriter &w) {
       // The scale is 10/100, so {10, 10, 50, 30} becomes {1, 1, 5, 3}.
       w.Value(ew::kSetMapMode, MM_ANISOTROPIC).Pair(ew::kSetWindowExt, 100, 100).Pair(ew::kSetViewportExt, 10, 10);
       w.Box(ew::kRectangle, {10, 10, 50, 30});
     }},
    {"isotropic keeps the smaller scale on both axes",
     [](ew::EmfWriter &w) {
       // The extents alone would give 10/20 across and 10/10 down. The mode uses the smaller, 1/2,
       // for both, so y = 6 becomes 3 and not 6.
       w.Value(ew::kSetMapMode, kIsotropic).Pair(ew::kSetWindowExt, 20, 10).Pair(ew::kSetViewportExt, 10, 10);
       w.Box(ew::kRectangle, {2, 2, 10, 6});
     }},
    {"tenths of a millimetre, y upwards",
     [](ew::EmfWriter &w) {
       // One unit is one pixel of the writer's reference device, so only the sign of y changes.
       w.Value(ew::kSetMapMode, kLoMetric);
       w.Box(ew::kRectangle, {1, -1, 5, -3});
     }},
    {"hundredths of a millimetre, y upwards",
     [](ew::EmfWriter &w) {
       // Units are ten times finer than in the case before, so ten of them make a pixel.
       w.Value(ew::kSetMapMode, kHiMetric);
       w.Box(ew::kRectangle, {10, -10, 50, -30});
     }},
    {"a viewport extent scaled",
     [](ew::EmfWriter &w) {
       w.Value(ew::kSetMapMode, MM_ANISOTROPIC).Pair(ew::kSetWindowExt, 4, 4).Pair(ew::kSetViewportExt, 1, 1);
       // The numbers are a multiplier and divisor for x, then for y. The viewport extent goes from
       // 1 to 2, which makes the scale 2/4.
       w.ScaleExtent(ew::kScaleViewportExt, 2, 1, 2, 1);
       w.Box(ew::kRectangle, {2, 2, 10, 6});
     }},
    {"a window extent scaled",
     [](ew::EmfWriter &w) {
       w.Value(ew::kSetMapMode, MM_ANISOTROPIC).Pair(ew::kSetWindowExt, 1, 1).Pair(ew::kSetViewportExt, 1, 1);
       // The x extent becomes 1 * 2/1 = 2 and the y extent 1 * 4/2 = 2. A larger window extent
       // shrinks the drawing, here to a half.
       w.ScaleExtent(ew::kScaleWindowExt, 2, 1, 4, 2);
       w.Box(ew::kRectangle, {2, 2, 10, 6});
     }},
    {"window and viewport origins",
     [](ew::EmfWriter &w) {
       // Subtracting 5 and adding 6 moves the box by one pixel on both axes.
       w.Pair(ew::kSetWindowOrg, 5, 5).Pair(ew::kSetViewportOrg, 6, 6);
       w.Box(ew::kRectangle, {0, 0, 4, 2});
     }},
    {"a world transform that scales and translates",
     [](ew::EmfWriter &w) {
       // The translation comes after the scale: 8 * 0.5 + 1 = 5 and 4 * 0.5 + 1 = 3.
       w.WorldTransform({0.5f, 0, 0, 0.5f, 1, 1});
       w.Box(ew::kRectangle, {0, 0, 8, 4});
     }},
    {"a translation multiplied on the left: first",
     [](ew::EmfWriter &w) {
       // The translation is applied before the scale, so 0 goes to (0 + 2) * 0.5 = 1 and 8 to (8 +
       // 2) * 0.5 = 5. In the other order 0 would go to 2.
       w.WorldTransform({0.5f, 0, 0, 0.5f, 0, 0}).ModifyWorldTransform({1, 0, 0, 1, 2, 2}, kLeft);
       w.Box(ew::kRectangle, {0, 0, 8, 4});
     }},
    {"a translation multiplied on the right: after",
     [](ew::EmfWriter &w) {
       // Here the scale comes first: 0 goes to 1 and 8 to 8 * 0.5 + 1 = 5. In the other order 0
       // would go to 0.5.
       w.WorldTransform({0.5f, 0, 0, 0.5f, 0, 0}).ModifyWorldTransform({1, 0, 0, 1, 1, 1}, kRight);
       w.Box(ew::kRectangle, {0, 0, 8, 4});
     }},
    {"a world transform reset",
     [](ew::EmfWriter &w) {
       // The reset ignores the matrix passed with it, so neither the scale of 3 nor that of 5
       // remains.
       w.WorldTransform({3, 0, 0, 3, 7, 7}).ModifyWorldTransform({5, 0, 0, 5, 0, 0}, kIdentity);
       w.Box(ew::kRectangle, {1, 1, 5, 3});
     }},
    {"a world transform under an anisotropic mapping",
     [](ew::EmfWriter &w) {
       // The world transform doubles and the mapping then halves, so the box keeps its
       // coordinates.
       w.Value(ew::kSetMapMode, MM_ANISOTROPIC).Pair(ew::kSetWindowExt, 2, 2).Pair(ew::kSetViewportExt, 1, 1);
       w.WorldTransform({2, 0, 0, 2, 0, 0});
       w.Box(ew::kRectangle, {1, 1, 5, 3});
     }},
    {"the text mode again: extents of one",
     [](ew::EmfWriter &w) {
       // Going back to MM_TEXT has to drop the window extent of 2; if it were kept, the box would
       // be drawn at half size.
       w.Value(ew::kSetMapMode, MM_ANISOTROPIC).Pair(ew::kSetWindowExt, 2, 2).Value(ew::kSetMapMode, MM_TEXT);
       w.Box(ew::kRectangle, {1, 1, 5, 3});
     }},
    {"extents count only where the mode scales",
     [](ew::EmfWriter &w) {
       // The mode is still MM_TEXT, so extents that are set or scaled must not change the drawing.
       w.Pair(ew::kSetWindowExt, 5, 5).ScaleExtent(ew::kScaleViewportExt, 3, 1, 3, 1);
       w.Box(ew::kRectangle, {1, 1, 5, 3});
     }},
    {"a mapping saved and restored",
     [](ew::EmfWriter &w) {
       // The world transform and the mapping mode are both changed after the save, and a single
       // restore has to bring both back.
       w.Add(ew::kSaveDc, ew::Fields()).WorldTransform({9, 0, 0, 9, 0, 0}).Value(ew::kSetMapMode, kLoMetric);
       w.Value(ew::kRestoreDc, uint32_t(-1));
       w.Box(ew::kRectangle, {1, 1, 5, 3});
     }},
};

TEST_F(MetafilePlayMappingTest, EveryMappingTakesTheRecordsCoordinatesToTheSamePixels) {
  for (const auto &m : kMappings) {
    SCOPED_TRACE(m.name);
    ew::EmfWriter w = ew::EmfWriter::ForPixels(6, 4);
    BlueFill(w);
    m.draw(w);
    const std::vector<uint8_t> bytes = w.Finish();
    // The same bytes are played at the frame's size and at twice that, where a pixel becomes two
    // by two: columns 1 to 4 turn into 2 to 9 and rows 1 to 2 into 2 to 5.
    Canvas once(6, 4), twice(12, 8);
    ASSERT_TRUE(PlayBytes(bytes, once.dc(), RECT{0, 0, 6, 4}));
    EXPECT_TRUE(Shows(m.name, once, R"(
        ......
        .bbbb.
        .bbbb.
        ......
    )"));
    ASSERT_TRUE(PlayBytes(bytes, twice.dc(), RECT{0, 0, 12, 8}));
    EXPECT_TRUE(Shows(m.name, twice, R"(
        ............
        ............
        ..bbbbbbbb..
        ..bbbbbbbb..
        ..bbbbbbbb..
        ..bbbbbbbb..
        ............
        ............
    )"));
  }
}

// Five pixels for six units, from a viewport origin of (-2, -2): the left
// and top edges fall half way, at 0.5, and round away from zero as the
// drawing layer's own mapping rounds; 8 and 6 fall at 4.67 and 3.
TEST_F(MetafilePlayMappingTest, PointsHalfWayBetweenPixelsRoundAwayFromZero) {
  ew::EmfWriter w = ew::EmfWriter::ForPixels(6, 4);
  BlueFill(w);
  w.Value(ew::kSetMapMode, MM_ANISOTROPIC).Pair(ew::kSetWindowExt, 6, 6).Pair(ew::kSetViewportExt, 5, 5);
  w.Pair(ew::kSetViewportOrg, -2, -2);
  // The rounded edges are {1, 1, 5, 3}. Rounding the halves towards zero would put the left and
  // top edges at 0 and fill an extra column and row.
  w.Box(ew::kRectangle, {3, 3, 8, 6});
  Canvas canvas(6, 4);
  ASSERT_TRUE(PlayBytes(w.Finish(), canvas.dc(), RECT{0, 0, 6, 4}));
  EXPECT_TRUE(Shows("halves", canvas, R"(
      ......
      .bbbb.
      .bbbb.
      ......
  )"));
}

TEST_F(MetafilePlayMappingTest, TheFramesPixelsMapOntoTheRectangleThroughTheTargetsOwnMapping) {
  const struct {
    const char *name;
    ew::Rect frame;  // hundredths of a millimetre
    // The device's size in pixels, then in millimetres and, where present, in micrometres;
    // together they give the size of a pixel. In the second case 100000 micrometres over 1000
    // pixels make 0.1 mm across and 50000 make 0.05 mm down, so a frame of 50 by 15 hundredths
    // spans 5 by 3 pixels. The 7 millimetres would give a different size.
    ew::Reference reference;
    ew::Rect rectangle;  // pixels (1, 1) to (4, 2) of the frame's picture
  } frames[] = {
      {"a frame away from the origin", {100, 200, 150, 230}, {}, {11, 21, 15, 23}},
      {"micrometres before millimetres", {0, 0, 50, 15}, {1000, 1000, 7, 7, true, 100000, 50000}, {1, 1, 5, 3}},
      {"millimetres without micrometres", {0, 0, 50, 30}, {1000, 1000, 100, 100, false}, {1, 1, 5, 3}},
  };
  for (const auto &f : frames) {
    SCOPED_TRACE(f.name);
    ew::EmfWriter w(f.frame, {0, 0, 5, 3}, f.reference);
    BlueFill(w);
    w.Box(ew::kRectangle, f.rectangle);
    const std::vector<uint8_t> bytes = w.Finish();
    // The rectangle in the target's logical units, its mapping halving them.
    Canvas canvas(8, 6);
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc(), 2, 2, nullptr);
    SetViewportExtEx(canvas.dc(), 1, 1, nullptr);
    // Halved, the rectangle is {2, 1, 8, 5} in device pixels, 6 by 4. The frame's edges are
    // inclusive, so its 5 by 3 steps are also 6 by 4 pixels and play at one to one; frame pixel
    // (1, 1) lands on (3, 2).
    ASSERT_TRUE(PlayBytes(bytes, canvas.dc(), RECT{4, 2, 16, 10}));
    EXPECT_TRUE(Shows(f.name, canvas, R"(
        ........
        ........
        ...bbbb.
        ...bbbb.
        ........
        ........
    )"));
  }
}

// A transform that rotates, shears or collapses an axis ends playback:
// what comes after it cannot be drawn where the picture means it.
TEST_F(MetafilePlayMappingTest, TransformsThatDoMoreThanScaleAndTranslateEndPlayback) {
  const struct {
    const char *name;
    std::function<void(ew::EmfWriter &)> transform;
  } cases[] = {
      {"a rotation",
       [](ew::EmfWriter &w) {
         // The first four numbers are the matrix, the last two the translation. The second and
         // third mix x and y, so a transform with either of them not zero is refused.
         w.WorldTransform({0, 1, -1, 0, 0, 0});
       }},
      {"a shear",
       [](ew::EmfWriter &w) {
         w.WorldTransform({1, 0.5f, 0, 1, 0, 0});
       }},
      {"a rotation multiplied on",
       [](ew::EmfWriter &w) {
         w.ModifyWorldTransform({0, 1, -1, 0, 0, 0}, kLeft);
       }},
      {"an axis collapsed",
       [](ew::EmfWriter &w) {
         // An x scale of zero would put the whole picture in one column.
         w.WorldTransform({0, 0, 0, 1, 0, 0});
       }},
      {"not a number",
       [](ew::EmfWriter &w) {
         // NaN compares unequal to zero and false with any ordering, so a check for a zero scale
         // alone would let it through.
         w.WorldTransform({__builtin_nanf(""), 0, 0, 1, 0, 0});
       }},
      {"an unknown way of modifying",
       [](ew::EmfWriter &w) {
         // The matrix itself is the identity, so only the unknown mode 9 can be the reason for
         // ending.
         w.ModifyWorldTransform({1, 0, 0, 1, 0, 0}, 9);
       }},
      {"an unknown mapping mode", [](ew::EmfWriter &w) { w.Value(ew::kSetMapMode, 9); }},
      {"a zero extent",
       [](ew::EmfWriter &w) { w.Value(ew::kSetMapMode, MM_ANISOTROPIC).Pair(ew::kSetWindowExt, 0, 1); }},
      {"an extent scaled by a zero denominator",
       [](ew::EmfWriter &w) {
         // The divisor for x is zero, which must be caught before dividing. The case after it
         // divides properly, but 1 * 1/2 is 0 in whole numbers, and a zero extent cannot be used
         // either.
         w.Value(ew::kSetMapMode, MM_ANISOTROPIC).ScaleExtent(ew::kScaleViewportExt, 1, 0, 1, 1);
       }},
      {"an extent scaled to nothing",
       [](ew::EmfWriter &w) { w.Value(ew::kSetMapMode, MM_ANISOTROPIC).ScaleExtent(ew::kScaleWindowExt, 1, 2, 1, 1); }},
      {"a blit's source rotated",
       [](ew::EmfWriter &w) {
         // The rotation is in the blit record's own source transform; the world transform is left
         // alone.
         w.BitBlt({0, 0, 1, 1}, SRCCOPY, {0, 0}, ew::Dib{ew::Bytes(40, 0), ew::Bytes(4, 0)}, {0, 1, -1, 0, 0, 0});
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ew::EmfWriter w = ew::EmfWriter::ForPixels(6, 2);
    BlueFill(w);
    // This box comes before the transform and must stay on the canvas: a refusal ends playback but
    // does not undo what was drawn.
    w.Box(ew::kRectangle, {0, 0, 2, 2});
    c.transform(w);
    // This box must not appear. It shows that playback stopped at the transform, and did not skip
    // the record and go on.
    w.Box(ew::kRectangle, {4, 0, 6, 2});
    Canvas canvas(6, 2);
    EXPECT_FALSE(PlayBytes(w.Finish(), canvas.dc(), RECT{0, 0, 6, 2}));
    EXPECT_TRUE(Shows(c.name, canvas, R"(
        bb....
        bb....
    )"));
  }
}
}  // namespace metafile_play_mapping_test
