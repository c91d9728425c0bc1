// The layout of 3-D parts along one axis: which area is rendered for a
// redraw (widened by the tray and by a period, snapped to the bounds'
// edges), which pixel of the model's image each pixel shows, the
// warnings for inconsistent sizes, and the spreading of a rendered image
// over the area, checked on buffers written by hand.
#include "draw/render/part_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/render/part_models.h"
#include "draw/render/part_renderer.h"
#include "tests/support/debug_capture.h"

namespace part_layout_test {
constexpr int16 kNone = kRMNotUsed;

TEST(PartLayout, AreasAndWarnings) {
  struct Case {
    const char *what;
    char axis;
    uInt32 flags;
    int32 size, drawStart, drawEnd;
    int16 tray, tile, gap;
    RMAxisMode mode;
    int32 start, end, image;
    const char *warning;  // "" for none
  };
  const Case cases[] = {
      {"plain: the draw span itself", 'x', 0, 100, 10, 40, 9, 0, 0, RMAxisMode::kPlain, 10, 40, 100, ""},
      {"plain, whatever the tray", 'x', kRMTile, 100, 10, 40, 9, kNone, 0, RMAxisMode::kPlain, 10, 40, 100, ""},
      {"stretch: a redraw no wider than the tray is widened by tray + 1 each side", 'x', kRMStretch, 200, 100, 105, 9,
       0, 0, RMAxisMode::kStretch, 90, 115, 9, ""},
      {"stretch: an edge within half a tray of the bounds goes onto it", 'x', kRMStretch, 200, 12, 15, 9, 0, 0,
       RMAxisMode::kStretch, 0, 25, 9, ""},
      {"stretch: the far edge too", 'y', kRMStretch, 200, 182, 190, 9, 0, 0, RMAxisMode::kStretch, 172, 200, 9, ""},
      {"stretch: a wider redraw stays", 'x', kRMStretch, 200, 50, 150, 9, 0, 0, RMAxisMode::kStretch, 50, 150, 9, ""},
      {"stretch: bounds no larger than the tray are rendered whole", 'x', kRMStretch, 8, 2, 4, 9, 0, 0,
       RMAxisMode::kPlain, 0, 8, 8, ""},
      {"stretch: a tray of 0 is reported and taken as 1", 'x', kRMStretch, 50, 0, 50, 0, 0, 0, RMAxisMode::kStretch, 0,
       50, 1, "xTraySize is zero"},
      {"stretch: an unused tray is not stretched", 'y', kRMStretch, 50, 5, 10, kNone, 0, 0, RMAxisMode::kPlain, 5, 10,
       50, ""},
      {"tile: a redraw shorter than a period is widened by one", 'y', kRMTile, 100, 50, 52, kNone, 10, 1,
       RMAxisMode::kTile, 39, 63, 10, ""},
      {"tile: widened by the tray first, snapped by half of it", 'y', kRMTile, 100, 4, 6, 3, 10, 1, RMAxisMode::kTile,
       0, 21, 10, ""},
      {"tile: a tile of 0 is reported and not tiled", 'y', kRMTile, 100, 4, 6, 0, 0, 0, RMAxisMode::kPlain, 4, 6, 100,
       "yTileSize is zero"},
      {"tile: a tile smaller than the tray is reported", 'x', kRMTile, 100, 0, 100, 12, 10, 0, RMAxisMode::kTile, 0,
       100, 10, "xTileSize is less than xTraySize"},
      {"tile: bounds within one tile are rendered whole", 'x', kRMTile, 8, 2, 4, kNone, 10, 1, RMAxisMode::kPlain, 0, 8,
       8, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RMAxisLayout a;
    const std::string log = CaptureDebugOutput(
        [&] { a = RMLayoutAxis(c.axis, c.flags, c.size, c.drawStart, c.drawEnd, c.tray, c.tile, c.gap); });
    EXPECT_EQ(int(a.mode), int(c.mode));
    EXPECT_EQ(a.start, c.start);
    EXPECT_EQ(a.end, c.end);
    EXPECT_EQ(a.image, c.image);
    if (*c.warning)
      EXPECT_NE(log.find(c.warning), std::string::npos) << log;
    else
      EXPECT_EQ(log, "");
  }
}

// Which pixel of the image each pixel of the bounds shows.
TEST(PartLayout, SourcesOfStretchedAndTiledPixels) {
  RMAxisLayout stretch;  // 20 wide from a tray of 5: 2 left, the centre, 2 right
  stretch.mode = RMAxisMode::kStretch, stretch.boundsSize = 20, stretch.image = 5;
  const int32 stretched[20] = {0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 4};
  for (int32 s = 0; s < 20; ++s) EXPECT_EQ(stretch.Source(s), stretched[s]) << s;

  RMAxisLayout across;  // tiles of 3 with a gap of 1 from the left
  across.mode = RMAxisMode::kTile, across.boundsSize = 10, across.image = 3, across.period = 4;
  const int32 tiledAcross[10] = {0, 1, 2, -1, 0, 1, 2, -1, 0, 1};
  for (int32 s = 0; s < 10; ++s) EXPECT_EQ(across.Source(s), tiledAcross[s]) << s;

  RMAxisLayout down = across;  // the same counted from the bottom
  down.fromEnd = true;
  const int32 tiledDown[10] = {1, 2, -1, 0, 1, 2, -1, 0, 1, 2};
  for (int32 s = 0; s < 10; ++s) EXPECT_EQ(down.Source(s), tiledDown[s]) << s;
}

// A buffer of one letter a pixel (its red byte; alpha 255, 0 for '.'),
// rows given top first and stored bottom-up.
std::vector<uInt8> Buffer(const std::vector<std::string> &rows) {
  const size_t w = rows[0].size(), h = rows.size();
  std::vector<uInt8> out(w * h * 4, 0);
  for (size_t t = 0; t < h; ++t)
    for (size_t c = 0; c < w; ++c) {
      uInt8 *p = &out[4 * ((h - 1 - t) * w + c)];
      if (rows[t][c] != '.') p[0] = uInt8(rows[t][c]), p[3] = 255;
    }
  return out;
}
std::vector<std::string> Rows(const std::vector<uInt8> &buffer, size_t w) {
  const size_t h = buffer.size() / 4 / w;
  std::vector<std::string> rows(h, std::string(w, '.'));
  for (size_t t = 0; t < h; ++t)
    for (size_t c = 0; c < w; ++c) {
      const uInt8 *p = &buffer[4 * ((h - 1 - t) * w + c)];
      if (p[3]) rows[t][c] = char(p[0]);
    }
  return rows;
}

TEST(PartLayout, StretchingSpreadsTheTrayImage) {
  // A tray of 5 at the start of a 9-wide area, 1-pixel margin: the two
  // left pixels stay, the right two go to the end, the centre fills.
  RMAxisLayout x;
  x.mode = RMAxisMode::kStretch, x.boundsSize = 9, x.start = 0, x.end = 9, x.image = 5;
  RMAxisLayout y;
  y.boundsSize = y.end = y.image = 2;
  std::vector<uInt8> b = Buffer({"...........", ".abcde.....", ".fghij.....", "..........."});
  ASSERT_TRUE(RMStretchPart(RMPartBuffer{b.data(), 11, 4, 1}, x, y));
  EXPECT_EQ(Rows(b, 11), (std::vector<std::string>{"...........", ".abcccccde.", ".fghhhhhij.", "..........."}));

  // The same part redrawn from its fourth pixel on: the area shows the
  // centre, then the right end.
  x.start = 3;
  b = Buffer({"abcde.", "fghij."});
  ASSERT_TRUE(RMStretchPart(RMPartBuffer{b.data(), 6, 2, 0}, x, y));
  EXPECT_EQ(Rows(b, 6), (std::vector<std::string>{"ccccde", "hhhhij"}));
}

// Tiles of 2 rows with a gap of 1, counted from the bounds' bottom (8
// rows), redrawn from row 1: the tile rendered at the area's top is laid
// out so that its last row sits on the bounds' bottom row; gaps are empty
// and the columns of the margin are spread too.
TEST(PartLayout, TilingRepeatsTheTileFromTheBottom) {
  RMAxisLayout x;
  x.boundsSize = x.end = x.image = 2;
  RMAxisLayout y;
  y.mode = RMAxisMode::kTile, y.boundsSize = 8, y.start = 1, y.end = 8, y.image = 2, y.period = 3, y.fromEnd = true;
  std::vector<uInt8> b = Buffer({"abcd", "efgh", "zzzz", "zzzz", "zzzz", "zzzz", "zzzz"});
  ASSERT_TRUE(RMTilePart(RMPartBuffer{b.data(), 4, 7, 0}, x, y));
  // Rows 1..7 of the bounds: from the bottom 7 = image row 1, 6 = row 0,
  // 5 a gap, 4 = row 1, 3 = row 0, 2 a gap, 1 = row 1.
  EXPECT_EQ(Rows(b, 4), (std::vector<std::string>{"efgh", "....", "abcd", "efgh", "....", "abcd", "efgh"}));
  // Stretching leaves tiled axes alone.
  const std::vector<uInt8> before = b;
  ASSERT_TRUE(RMStretchPart(RMPartBuffer{b.data(), 4, 7, 0}, x, y));
  EXPECT_EQ(b, before);
}
}  // namespace part_layout_test
