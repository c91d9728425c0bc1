// Scroll-bar tests over a deep window port: pictures of bars drawn by hand
// from the rules of their layout and looks. The bars are 16 pixels thick and 64
// long at the port's device origin, so their arrows are 16 long and the
// 14 x 14 boxes inside them carry the glyphs of the shading pictures (up:
// rows 5 to 7 of the box, down: rows 6 to 8, left and right: rows 5 to 9).
// The track is 32 long; with page 10 of 40 the thumb is the thickness, 16,
// placed at (32 - 16) x value / 30.
//
// Classic look: the whole rect in the track colour ('s', colour 50), the
// arrow rects in the box colour ('F', colour 49, the button face), the
// track in the half pattern of the light colour ('4') over the box colour
// with a line of the box colour on its last row or column (and its first
// too with a custom colour), the thumb and the arrows raised: the raised
// button frame in shadow mode 1, and with a custom colour 'c' its light and
// dark hilites 'l' and 'd' one pixel inside the outer frame. An inactive
// bar shows no thumb, its glyphs in colour 5, or blended toward the custom
// colour when one is given ('i' from the default glyph colour, 'j' from the
// glyph colour 'g').
#pragma once

#include <gtest/gtest.h>

#include "tests/draw/system_look_fixture.h"
#include "zr/scroll_bar.h"

namespace scroll_bar_fixture {
using namespace system_look_fixture;

// The custom pictures hang on these two numbers only through the legend: SetUp derives 'l', 'd',
// 'i' and 'j' from them and takes 'c' and 'g' as they are. Other values therefore need no redrawn
// picture, as long as the resulting shades can still be told apart.
inline constexpr DColor kCustom = 0x2050A0, kGlyph = 0x00E000;

// Value 10, page 10 of 40. The page's share of the track is 10 x 32 / 40 = 8, raised to the
// thickness 16; the value puts the thumb 16 x 10 / 30 = 5 (truncated) into the track, so it covers
// rows 16 + 5 = 21 to 36. The half pattern has '4' where row + column is odd, counted from the
// corner of the bar and not from the track piece: row 20 above the thumb starts with 'F', row 37
// below it with '4'. On even rows the edge line replaces the '4' that column 15 would have.
inline const char *const kVerticalActive = R"(
      FFFFFFFFFFFFFFFF
      FLLLLLLLLLLLLLDF
      FL444444444445DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFCFFFF5DF
      FL4FFFFCCCFFF5DF
      FL4FFFCCCCCFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL555555555555DF
      FDDDDDDDDDDDDDDF
      FFFFFFFFFFFFFFFF
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      LLLLLLLLLLLLLLLD
      L44444444444445D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L55555555555555D
      DDDDDDDDDDDDDDDD
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      FFFFFFFFFFFFFFFF
      FLLLLLLLLLLLLLDF
      FL444444444445DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFCCCCCFF5DF
      FL4FFFFCCCFFF5DF
      FL4FFFFFCFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL555555555555DF
      FDDDDDDDDDDDDDDF
      FFFFFFFFFFFFFFFF
)";

// The same bar as kVerticalActive down to row 47; only the down arrow differs. The pressed box has
// a single frame of '5' in place of the raised one, and its glyph moves one pixel down and right:
// from rows 55 to 57 and columns 6 to 10 to rows 56 to 58 and columns 7 to 11. The up arrow stays
// raised, so a press that reached both arrows would not match.
inline const char *const kVerticalActiveDownPressed = R"(
      FFFFFFFFFFFFFFFF
      FLLLLLLLLLLLLLDF
      FL444444444445DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFCFFFF5DF
      FL4FFFFCCCFFF5DF
      FL4FFFCCCCCFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL555555555555DF
      FDDDDDDDDDDDDDDF
      FFFFFFFFFFFFFFFF
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      LLLLLLLLLLLLLLLD
      L44444444444445D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L4FFFFFFFFFFFF5D
      L55555555555555D
      DDDDDDDDDDDDDDDD
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      F4F4F4F4F4F4F4FF
      4F4F4F4F4F4F4F4F
      FFFFFFFFFFFFFFFF
      F55555555555555F
      F5FFFFFFFFFFFF5F
      F5FFFFFFFFFFFF5F
      F5FFFFFFFFFFFF5F
      F5FFFFFFFFFFFF5F
      F5FFFFFFFFFFFF5F
      F5FFFFFFFFFFFF5F
      F5FFFFFCCCCCFF5F
      F5FFFFFFCCCFFF5F
      F5FFFFFFFCFFFF5F
      F5FFFFFFFFFFFF5F
      F5FFFFFFFFFFFF5F
      F5FFFFFFFFFFFF5F
      F55555555555555F
      FFFFFFFFFFFFFFFF
)";

// A page that covers the total leaves nothing to scroll. The track then has neither the half
// pattern nor the edge line: rows 16 to 47 keep the plain track colour that was laid under the
// whole rect. The arrows stay raised as in the active bar and only their glyphs change, from 'C'
// to '5', in the same places.
inline const char *const kVerticalInactive = R"(
      FFFFFFFFFFFFFFFF
      FLLLLLLLLLLLLLDF
      FL444444444445DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFF5FFFF5DF
      FL4FFFF555FFF5DF
      FL4FFF55555FF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL555555555555DF
      FDDDDDDDDDDDDDDF
      FFFFFFFFFFFFFFFF
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      ssssssssssssssss
      FFFFFFFFFFFFFFFF
      FLLLLLLLLLLLLLDF
      FL444444444445DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFF55555FF5DF
      FL4FFFF555FFF5DF
      FL4FFFFF5FFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF
      FL555555555555DF
      FDDDDDDDDDDDDDDF
      FFFFFFFFFFFFFFFF
)";

// The bar of kVerticalActive with both colours given, so the thumb is again on rows 21 to 36. The
// half pattern keeps its phase, with 'l' where row + column is odd, but the edge line now takes
// column 0 as well: row 17 starts with "cc" where the default bar has "4F". The arrow frames lie
// one pixel inside their rects, while the thumb's frame lies on the very edge of its rect. The
// glyph colour is used unblended here, since the bar is active.
inline const char *const kVerticalCustomActive = R"(
      cccccccccccccccc
      cLLLLLLLLLLLLLDc
      cLllllllllllldDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlcccccgccccdDc
      cLlccccgggcccdDc
      cLlcccgggggccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLddddddddddddDc
      cDDDDDDDDDDDDDDc
      cccccccccccccccc
      clclclclclclclcc
      cclclclclclclclc
      clclclclclclclcc
      cclclclclclclclc
      clclclclclclclcc
      LLLLLLLLLLLLLLLD
      LllllllllllllldD
      LlccccccccccccdD
      LlccccccccccccdD
      LlccccccccccccdD
      LlccccccccccccdD
      LlccccccccccccdD
      LlccccccccccccdD
      LlccccccccccccdD
      LlccccccccccccdD
      LlccccccccccccdD
      LlccccccccccccdD
      LlccccccccccccdD
      LlccccccccccccdD
      LddddddddddddddD
      DDDDDDDDDDDDDDDD
      cclclclclclclclc
      clclclclclclclcc
      cclclclclclclclc
      clclclclclclclcc
      cclclclclclclclc
      clclclclclclclcc
      cclclclclclclclc
      clclclclclclclcc
      cclclclclclclclc
      clclclclclclclcc
      cclclclclclclclc
      cccccccccccccccc
      cLLLLLLLLLLLLLDc
      cLllllllllllldDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlcccgggggccdDc
      cLlccccgggcccdDc
      cLlcccccgccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLddddddddddddDc
      cDDDDDDDDDDDDDDc
      cccccccccccccccc
)";

// Custom colour without a glyph colour, so the glyphs are 'i', the default glyph colour blended
// toward the custom one. The track is plain 'c' throughout, because the custom colour takes the
// place of the track colour too; an 's' anywhere would mean that the default fill showed through.
inline const char *const kVerticalCustomInactive = R"(
      cccccccccccccccc
      cLLLLLLLLLLLLLDc
      cLllllllllllldDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccccciccccdDc
      cLlcccciiicccdDc
      cLlccciiiiiccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLddddddddddddDc
      cDDDDDDDDDDDDDDc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cccccccccccccccc
      cLLLLLLLLLLLLLDc
      cLllllllllllldDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccciiiiiccdDc
      cLlcccciiicccdDc
      cLlccccciccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLlccccccccccdDc
      cLddddddddddddDc
      cDDDDDDDDDDDDDDc
      cccccccccccccccc
)";

// Value 30 is the last one for page 10 of 40: 16 x 30 / 30 = 16 puts the thumb on columns 32 to
// 47, against the right arrow, with no track after it. Larger values are held at 30, so a bar of
// value 99 has to give this picture as well. The edge line of a horizontal track is its last row,
// 15, where the pattern gives way to 'F' on columns 16 to 31.
inline const char *const kHorizontalActive = R"(
      FFFFFFFFFFFFFFFFF4F4F4F4F4F4F4F4LLLLLLLLLLLLLLLDFFFFFFFFFFFFFFFF
      FLLLLLLLLLLLLLDF4F4F4F4F4F4F4F4FL44444444444445DFLLLLLLLLLLLLLDF
      FL444444444445DFF4F4F4F4F4F4F4F4L4FFFFFFFFFFFF5DFL444444444445DF
      FL4FFFFFFFFFF5DF4F4F4F4F4F4F4F4FL4FFFFFFFFFFFF5DFL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DFF4F4F4F4F4F4F4F4L4FFFFFFFFFFFF5DFL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DF4F4F4F4F4F4F4F4FL4FFFFFFFFFFFF5DFL4FFFFFFFFFF5DF
      FL4FFFFFCFFFF5DFF4F4F4F4F4F4F4F4L4FFFFFFFFFFFF5DFL4FFFFCFFFFF5DF
      FL4FFFFCCFFFF5DF4F4F4F4F4F4F4F4FL4FFFFFFFFFFFF5DFL4FFFFCCFFFF5DF
      FL4FFFCCCFFFF5DFF4F4F4F4F4F4F4F4L4FFFFFFFFFFFF5DFL4FFFFCCCFFF5DF
      FL4FFFFCCFFFF5DF4F4F4F4F4F4F4F4FL4FFFFFFFFFFFF5DFL4FFFFCCFFFF5DF
      FL4FFFFFCFFFF5DFF4F4F4F4F4F4F4F4L4FFFFFFFFFFFF5DFL4FFFFCFFFFF5DF
      FL4FFFFFFFFFF5DF4F4F4F4F4F4F4F4FL4FFFFFFFFFFFF5DFL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DFF4F4F4F4F4F4F4F4L4FFFFFFFFFFFF5DFL4FFFFFFFFFF5DF
      FL555555555555DF4F4F4F4F4F4F4F4FL4FFFFFFFFFFFF5DFL555555555555DF
      FDDDDDDDDDDDDDDFF4F4F4F4F4F4F4F4L55555555555555DFDDDDDDDDDDDDDDF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFDDDDDDDDDDDDDDDDFFFFFFFFFFFFFFFF
)";

// The horizontal counterpart of the inactive bar: columns 16 to 47 in the plain track colour on
// all 16 rows, without pattern, edge line or thumb. The left glyph has its tip at column 6 and the
// right one at column 57, mirrored within their boxes.
inline const char *const kHorizontalInactive = R"(
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FLLLLLLLLLLLLLDFssssssssssssssssssssssssssssssssFLLLLLLLLLLLLLDF
      FL444444444445DFssssssssssssssssssssssssssssssssFL444444444445DF
      FL4FFFFFFFFFF5DFssssssssssssssssssssssssssssssssFL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DFssssssssssssssssssssssssssssssssFL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DFssssssssssssssssssssssssssssssssFL4FFFFFFFFFF5DF
      FL4FFFFF5FFFF5DFssssssssssssssssssssssssssssssssFL4FFFF5FFFFF5DF
      FL4FFFF55FFFF5DFssssssssssssssssssssssssssssssssFL4FFFF55FFFF5DF
      FL4FFF555FFFF5DFssssssssssssssssssssssssssssssssFL4FFFF555FFF5DF
      FL4FFFF55FFFF5DFssssssssssssssssssssssssssssssssFL4FFFF55FFFF5DF
      FL4FFFFF5FFFF5DFssssssssssssssssssssssssssssssssFL4FFFF5FFFFF5DF
      FL4FFFFFFFFFF5DFssssssssssssssssssssssssssssssssFL4FFFFFFFFFF5DF
      FL4FFFFFFFFFF5DFssssssssssssssssssssssssssssssssFL4FFFFFFFFFF5DF
      FL555555555555DFssssssssssssssssssssssssssssssssFL555555555555DF
      FDDDDDDDDDDDDDDFssssssssssssssssssssssssssssssssFDDDDDDDDDDDDDDF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
)";

// Value 0 puts the thumb directly after the left arrow, on columns 16 to 31, and leaves the
// pattern on columns 32 to 47. With a custom colour both row 0 and row 15 of the track are edge
// lines, so the pattern shows on rows 1 to 14 only. No glyph colour is given, and an active bar
// does not blend, so the glyphs keep the default 'C' on the custom face.
inline const char *const kHorizontalCustomActive = R"(
      ccccccccccccccccLLLLLLLLLLLLLLLDcccccccccccccccccccccccccccccccc
      cLLLLLLLLLLLLLDcLllllllllllllldDlclclclclclclclccLLLLLLLLLLLLLDc
      cLllllllllllldDcLlccccccccccccdDclclclclclclclclcLllllllllllldDc
      cLlccccccccccdDcLlccccccccccccdDlclclclclclclclccLlccccccccccdDc
      cLlccccccccccdDcLlccccccccccccdDclclclclclclclclcLlccccccccccdDc
      cLlccccccccccdDcLlccccccccccccdDlclclclclclclclccLlccccccccccdDc
      cLlcccccCccccdDcLlccccccccccccdDclclclclclclclclcLlccccCcccccdDc
      cLlccccCCccccdDcLlccccccccccccdDlclclclclclclclccLlccccCCccccdDc
      cLlcccCCCccccdDcLlccccccccccccdDclclclclclclclclcLlccccCCCcccdDc
      cLlccccCCccccdDcLlccccccccccccdDlclclclclclclclccLlccccCCccccdDc
      cLlcccccCccccdDcLlccccccccccccdDclclclclclclclclcLlccccCcccccdDc
      cLlccccccccccdDcLlccccccccccccdDlclclclclclclclccLlccccccccccdDc
      cLlccccccccccdDcLlccccccccccccdDclclclclclclclclcLlccccccccccdDc
      cLddddddddddddDcLlccccccccccccdDlclclclclclclclccLddddddddddddDc
      cDDDDDDDDDDDDDDcLddddddddddddddDclclclclclclclclcDDDDDDDDDDDDDDc
      ccccccccccccccccDDDDDDDDDDDDDDDDcccccccccccccccccccccccccccccccc
)";

// Both colours given on an inactive bar: the glyphs are 'j', the given glyph colour blended toward
// the custom one. This separates it from kVerticalCustomInactive, where the blend starts from the
// default glyph colour; a bar that ignored the given glyph colour would show 'i' here.
inline const char *const kHorizontalCustomInactive = R"(
      cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
      cLLLLLLLLLLLLLDccccccccccccccccccccccccccccccccccLLLLLLLLLLLLLDc
      cLllllllllllldDccccccccccccccccccccccccccccccccccLllllllllllldDc
      cLlccccccccccdDccccccccccccccccccccccccccccccccccLlccccccccccdDc
      cLlccccccccccdDccccccccccccccccccccccccccccccccccLlccccccccccdDc
      cLlccccccccccdDccccccccccccccccccccccccccccccccccLlccccccccccdDc
      cLlcccccjccccdDccccccccccccccccccccccccccccccccccLlccccjcccccdDc
      cLlccccjjccccdDccccccccccccccccccccccccccccccccccLlccccjjccccdDc
      cLlcccjjjccccdDccccccccccccccccccccccccccccccccccLlccccjjjcccdDc
      cLlccccjjccccdDccccccccccccccccccccccccccccccccccLlccccjjccccdDc
      cLlcccccjccccdDccccccccccccccccccccccccccccccccccLlccccjcccccdDc
      cLlccccccccccdDccccccccccccccccccccccccccccccccccLlccccccccccdDc
      cLlccccccccccdDccccccccccccccccccccccccccccccccccLlccccccccccdDc
      cLddddddddddddDccccccccccccccccccccccccccccccccccLddddddddddddDc
      cDDDDDDDDDDDDDDccccccccccccccccccccccccccccccccccDDDDDDDDDDDDDDc
      cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
)";

// The default bar of page 10 of 40 at values 0 (thumb rows 16 to 31), 20
// (26 to 41) and 30 (32 to 47).
inline const char *const kVerticalValue0 = R"(
    FFFFFFFFFFFFFFFF
    FLLLLLLLLLLLLLDF
    FL444444444445DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFCFFFF5DF
    FL4FFFFCCCFFF5DF
    FL4FFFCCCCCFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL555555555555DF
    FDDDDDDDDDDDDDDF
    FFFFFFFFFFFFFFFF
    LLLLLLLLLLLLLLLD
    L44444444444445D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L55555555555555D
    DDDDDDDDDDDDDDDD
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    FFFFFFFFFFFFFFFF
    FLLLLLLLLLLLLLDF
    FL444444444445DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFCCCCCFF5DF
    FL4FFFFCCCFFF5DF
    FL4FFFFFCFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL555555555555DF
    FDDDDDDDDDDDDDDF
    FFFFFFFFFFFFFFFF
)";

// 16 x 20 / 30 = 10.67 is truncated to 10, so the thumb starts at row 26; rounding would put it at
// 27 and fail the match. Six rows of track remain below it, 42 to 47, and row 42 starts with 'F'
// because the pattern goes by the row's parity in the bar.
inline const char *const kVerticalValue20 = R"(
    FFFFFFFFFFFFFFFF
    FLLLLLLLLLLLLLDF
    FL444444444445DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFCFFFF5DF
    FL4FFFFCCCFFF5DF
    FL4FFFCCCCCFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL555555555555DF
    FDDDDDDDDDDDDDDF
    FFFFFFFFFFFFFFFF
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    LLLLLLLLLLLLLLLD
    L44444444444445D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L55555555555555D
    DDDDDDDDDDDDDDDD
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    FFFFFFFFFFFFFFFF
    FLLLLLLLLLLLLLDF
    FL444444444445DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFCCCCCFF5DF
    FL4FFFFCCCFFF5DF
    FL4FFFFFCFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL555555555555DF
    FDDDDDDDDDDDDDDF
    FFFFFFFFFFFFFFFF
)";

// At the last value the thumb takes up the whole free length, 16 + 16 = 32, and its bottom frame
// row 47 touches the down arrow's rect at row 48. All the visible track, rows 16 to 31, is above
// the thumb.
inline const char *const kVerticalValue30 = R"(
    FFFFFFFFFFFFFFFF
    FLLLLLLLLLLLLLDF
    FL444444444445DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFCFFFF5DF
    FL4FFFFCCCFFF5DF
    FL4FFFCCCCCFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL555555555555DF
    FDDDDDDDDDDDDDDF
    FFFFFFFFFFFFFFFF
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    F4F4F4F4F4F4F4FF
    4F4F4F4F4F4F4F4F
    LLLLLLLLLLLLLLLD
    L44444444444445D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L4FFFFFFFFFFFF5D
    L55555555555555D
    DDDDDDDDDDDDDDDD
    FFFFFFFFFFFFFFFF
    FLLLLLLLLLLLLLDF
    FL444444444445DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFCCCCCFF5DF
    FL4FFFFCCCFFF5DF
    FL4FFFFFCFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL4FFFFFFFFFF5DF
    FL555555555555DF
    FDDDDDDDDDDDDDDF
    FFFFFFFFFFFFFFFF
)";

// Base of the tests that compare whole bars with pictures. SetUp adds the letters that only scroll
// bars use to the legend inherited from SystemLookTest; a test then fills in a Bar and hands it to
// DrawAndMatch, which clears, draws and compares. The scroll shadow mode is shared state outside
// the fixture, so DrawAndMatch checks it after each bar and TearDown puts it back to 1.
class ScrollBarTest : public SystemLookTest {
 protected:
  // The base's SetUp has to come first: the letters below are appended to its legend. A derived
  // fixture that needs these letters or the port must likewise call this one before its own work.
  void SetUp() override {
    SystemLookTest::SetUp();
    // Rects are in the order top, left, bottom, right, so this port is 100 by 100 pixels, with
    // room for a bar 64 long in either direction.
    MakePort(Rect{100, 100, 200, 200});
    // Read from the table at run time and not written as a constant, so the letter follows
    // whatever the system colours are when the test starts.
    legend_.push_back({'s', SystemColorTable()[50]});
    legend_.push_back({'c', kCustom});
    DColor light = 0, dark = 0, blended = 0, blendedGlyph = 0;
    // The expected hilites come from the same kind of call a bar can make, so the pictures check
    // where these shades are drawn and not their numbers. The two factors of 0.5 have to agree
    // with those used in drawing, or every picture with 'l' and 'd' fails.
    DGetHilites(kCustom, &light, &dark, 0.5, 0.5);
    // The two blends differ only in their starting colour, the default glyph colour or kGlyph;
    // target and factor 0.62 are the same. That lets a picture show which glyph colour an inactive
    // custom bar started from.
    DBlendColors(LookColor(13), kCustom, 0.62, &blended);
    DBlendColors(kGlyph, kCustom, 0.62, &blendedGlyph);
    legend_.push_back({'l', light});
    legend_.push_back({'d', dark});
    legend_.push_back({'g', kGlyph});
    legend_.push_back({'i', blended});
    legend_.push_back({'j', blendedGlyph});
  }
  // Runs after a failed test too, so a mode left at 2 does not spread to the tests that follow. It
  // undoes this class's part before the base's, the reverse of SetUp.
  void TearDown() override {
    DSetScrollShadowMode(1);
    SystemLookTest::TearDown();
  }

  // One bar to draw and the picture it must give. The struct owns nothing: the text and the
  // colours behind its pointers must last until DrawAndMatch returns, which a c_str() of a string
  // local to the test does.
  struct Bar {
    const char *what;
    // A vertical of nonzero means a bar 16 wide and 64 high, and 0 one lying down. The bar is
    // active while page is less than total, and value then runs from 0 to total - page, 30 for
    // page 10 of 40.
    int32 vertical, value, page, total;
    // Null stands for the look's own colour. The two are independent: a custom colour may come
    // without a glyph colour.
    const DColor *glyph, *custom;
    const char *picture;
  };
  // Can be called several times in one test, as each call starts from a cleared area. The checks
  // are EXPECTs, so a bar that does not match is reported and the following ones are still drawn.
  void DrawAndMatch(const Bar &b, int32 style) {
    SCOPED_TRACE(b.what);
    // The square covers both orientations. Without it, pixels of an earlier bar could stand in for
    // ones that this bar failed to draw, for instance when an upright bar follows another upright
    // one.
    ClearArea(64, 64);
    const Rect rect = b.vertical ? At(0, 0, 64, 16) : At(0, 0, 16, 64);
    // The value is passed on unchanged, even beyond total - page, so that holding it in range is
    // left to the drawing under test.
    DrawSBar(&rect, b.value, b.page, b.total, b.glyph, b.custom, b.vertical, style);
    // Width comes before height here, while the rect above gives bottom before right: an upright
    // bar is 64, 16 there and 16, 64 here.
    EXPECT_TRUE(Matches(b.what, b.vertical ? 16 : 64, b.vertical ? 64 : 16, b.picture));
    // Checked after every bar, with or without a custom colour, so a draw that does not restore
    // the mode is reported under its own name and not as a wrong frame in the next bar.
    EXPECT_EQ(DScrollShadowMode(), 1) << "mode 2 only while a custom bar is drawn";
  }
};

// Bar takes its colours by address, and these are the objects tests point to. They have static
// storage, so the pointers stay valid in any table of bars.
inline const DColor kCustomColour = kCustom, kGlyphColour = kGlyph;

}  // namespace scroll_bar_fixture
