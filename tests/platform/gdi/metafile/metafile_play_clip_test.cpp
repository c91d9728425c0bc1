// The metafile's clip: set in its device space by its records, mapped onto
// the target, always within the clip the target had, and gone when
// playback ends.
#include <functional>

#include "tests/platform/gdi/metafile/metafile_play_kit.h"
#include "tests/support/emf_writer.h"

namespace metafile_play_clip_test {
using namespace platform;
using gdi_test_kit::Canvas;
using metafile_play_kit::kRedRef;
using metafile_play_kit::PlayBytes;
using metafile_play_kit::Shows;
using MetafilePlayClipTest = gdi_test_kit::GdiTest;
namespace ew = emf_writer;

// The clip's records, then the whole picture filled red.
std::vector<uint8_t> ClippedFill(int width, int height, const std::function<void(ew::EmfWriter &)> &clip) {
  ew::EmfWriter w = ew::EmfWriter::ForPixels(width, height);
  // With no pen, the box below fills up to its exclusive right and bottom edges and has no
  // outline, so the pictures show the clip alone.
  w.CreateBrush(1, BS_SOLID, kRedRef).SelectObject(1).SelectObject(ew::Stock(NULL_PEN));
  // The clip's records must come before the box, since a clip affects only what is drawn after it.
  clip(w);
  w.Box(ew::kRectangle, {0, 0, width, height});
  return w.Finish();
}

// The target's clip: its columns left of `right`.
void ClipTarget(Canvas &canvas, int right) {
  const HRGN region = CreateRectRgn(0, 0, right, canvas.height());
  SelectClipRgn(canvas.dc(), region);
  // SelectClipRgn copies the region into the context, so the handle still belongs to this function
  // and has to be deleted here.
  DeleteObject(region);
}

// The metafile is played at one to one onto a canvas whose own clip ends at column 6. Columns 6
// and 7 therefore stay white in each picture, however far right the metafile's clip reaches.
TEST_F(MetafilePlayClipTest, ClipRecordsActWithinTheTargetsClip) {
  const struct {
    const char *name;
    std::function<void(ew::EmfWriter &)> clip;
    const char *picture;
  } cases[] = {
      {"no clip of the metafile's", [](ew::EmfWriter &) {},
       R"(
          rrrrrr..
          rrrrrr..
          rrrrrr..
          rrrrrr..
       )"},
      {"a rectangle intersected",
       [](ew::EmfWriter &w) {
         // The rectangle allows columns 2 to 7, and the target's clip cuts that to 2 to 5.
         w.ClipRect(ew::kIntersectClip, {2, 0, 8, 4});
       },
       R"(
          ..rrrr..
          ..rrrr..
          ..rrrr..
          ..rrrr..
       )"},
      {"a rectangle excluded",
       [](ew::EmfWriter &w) {
         w.ClipRect(ew::kExcludeClip, {1, 1, 3, 3});
       },
       R"(
          rrrrrr..
          r..rrr..
          r..rrr..
          rrrrrr..
       )"},
      {"a region copied",
       [](ew::EmfWriter &w) {
         // RGN_COPY replaces the metafile's clip but not the target's, so columns 3 to 7 show as 3
         // to 5.
         w.SelectClipRegion(RGN_COPY, {{3, 0, 8, 2}});
       },
       R"(
          ...rrr..
          ...rrr..
          ........
          ........
       )"},
      {"a region moved",
       [](ew::EmfWriter &w) {
         w.SelectClipRegion(RGN_COPY, {{3, 0, 8, 2}});
         // {3, 0, 8, 2} moves to {1, 1, 6, 3}, which shows columns 1 to 5. The move has to act on
         // the metafile's own region: had it been cut at column 6 beforehand, only columns 1 to 3
         // would remain.
         w.Pair(ew::kOffsetClip, -2, 1);
       },
       R"(
          ........
          .rrrrr..
          .rrrrr..
          ........
       )"},
      {"a region added",
       [](ew::EmfWriter &w) {
         w.ClipRect(ew::kIntersectClip, {0, 0, 2, 4});
         // The added rectangle covers columns 4 to 7 of the top row, apart from the first one, so
         // the clip is no longer a single rectangle.
         w.SelectClipRegion(RGN_OR, {{4, 0, 8, 1}});
       },
       R"(
          rr..rr..
          rr......
          rr......
          rr......
       )"},
      {"a region taken away from no clip",
       [](ew::EmfWriter &w) {
         // No clip counts as the whole surface, so there is something to subtract from: columns 0
         // and 1 go, the rest stays.
         w.SelectClipRegion(RGN_DIFF, {{0, 0, 2, 4}});
       },
       R"(
          ..rrrr..
          ..rrrr..
          ..rrrr..
          ..rrrr..
       )"},
      {"regions of two rectangles, either but not both",
       [](ew::EmfWriter &w) {
         w.SelectClipRegion(RGN_COPY, {{0, 0, 4, 2}, {0, 2, 4, 4}});
         // The copied region covers columns 0 to 3 and this one 2 to 7. The shared columns 2 and 3
         // drop out.
         w.SelectClipRegion(RGN_XOR, {{2, 0, 8, 4}});
       },
       R"(
          rr..rr..
          rr..rr..
          rr..rr..
          rr..rr..
       )"},
      {"a region intersected",
       [](ew::EmfWriter &w) {
         w.SelectClipRegion(RGN_AND, {{1, 1, 7, 2}});
       },
       R"(
          ........
          .rrrrr..
          ........
          ........
       )"},
      {"a clip restored with its saved state",
       [](ew::EmfWriter &w) {
         w.Add(ew::kSaveDc, ew::Fields()).ClipRect(ew::kIntersectClip, {0, 0, 1, 4});
         // A level of -1 means the most recently saved state; the record stores it in an unsigned
         // field, hence the cast.
         w.Value(ew::kRestoreDc, uint32_t(-1));
       },
       R"(
          rrrrrr..
          rrrrrr..
          rrrrrr..
          rrrrrr..
       )"},
      {"a clip removed by a copy of no region",
       [](ew::EmfWriter &w) {
         w.ClipRect(ew::kIntersectClip, {0, 0, 1, 4});
         // An empty list stands for no region. With RGN_COPY that lifts the metafile's clip, while
         // the target's still holds.
         w.SelectClipRegion(RGN_COPY, {});
       },
       R"(
          rrrrrr..
          rrrrrr..
          rrrrrr..
          rrrrrr..
       )"},
      {"rectangles and offsets in logical units, through the metafile's mapping",
       [](ew::EmfWriter &w) {
         // Two window units to one viewport unit halve the numbers: {0, 0, 6, 4} becomes {0, 0, 3,
         // 2}, and the offset (4, 2) becomes (2, 1), giving {2, 1, 5, 3}.
         w.Value(ew::kSetMapMode, MM_ANISOTROPIC).Pair(ew::kSetWindowExt, 2, 2).Pair(ew::kSetViewportExt, 1, 1);
         w.ClipRect(ew::kIntersectClip, {0, 0, 6, 4});
         w.Pair(ew::kOffsetClip, 4, 2);
         // The fill that follows is in pixels, so the mapping is put back; otherwise the box would
         // shrink to 4 x 2. The clip stays where it was, being kept in device space.
         w.Value(ew::kSetMapMode, MM_TEXT);
       },
       R"(
          ........
          ..rrr...
          ..rrr...
          ........
       )"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(8, 4);
    ClipTarget(canvas, 6);
    ASSERT_TRUE(PlayBytes(ClippedFill(8, 4, c.clip), canvas.dc(), RECT{0, 0, 8, 4}));
    EXPECT_TRUE(Shows(c.name, canvas, c.picture));
    RECT box{};
    // The box is read after playback, so it would show a metafile clip that was left behind in the
    // target.
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 6) << "the target's clip is its own again";
    EXPECT_EQ(box.bottom, 4);
  }
}

TEST_F(MetafilePlayClipTest, TheClipScalesWithTheFrameAndTheTargetsMapping) {
  // A 4 x 2 frame goes to 8 x 4 logical units and so to 12 x 6 device pixels, three by three for
  // each pixel of the frame. The excluded pixel (1, 0) becomes columns 3 to 5 of rows 0 to 2, and
  // (3, 1) becomes columns 9 to 11 of rows 3 to 5.
  const std::vector<uint8_t> bytes = ClippedFill(4, 2, [](ew::EmfWriter &w) {
    w.ClipRect(ew::kExcludeClip, {1, 0, 2, 1});
    w.SelectClipRegion(RGN_DIFF, {{3, 1, 4, 2}});
  });
  // Twice the frame in the target's logical units, which its mapping
  // then takes to device pixels at three for two.
  Canvas canvas(13, 7);
  // The clip region is in device coordinates, so 11 is not scaled by the mapping set next. It cuts
  // through the last block of three columns.
  ClipTarget(canvas, 11);
  SetMapMode(canvas.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(canvas.dc(), 2, 2, nullptr);
  SetViewportExtEx(canvas.dc(), 3, 3, nullptr);
  ASSERT_TRUE(PlayBytes(bytes, canvas.dc(), RECT{0, 0, 8, 4}));
  EXPECT_TRUE(Shows("scaled by three", canvas, R"(
      rrr...rrrrr..
      rrr...rrrrr..
      rrr...rrrrr..
      rrrrrrrrr....
      rrrrrrrrr....
      rrrrrrrrr....
      .............
  )"));
}
}  // namespace metafile_play_clip_test
