// Text pictures of classic control parts, drawn by hand from their drawing
// rules, shared by the picture procedures' tests and the panel tests that
// show the same parts on a panel. Each is the part drawn at (1, 1) of a
// white picture one pixel larger all round, in the edge colour 0x808080
// (colour 1) and the fill 0x4080C0 (colour 2). Letters: '.' untouched,
// 'f' the fill, 'b' the edge, 'L' and 'D' the edge's light and dark
// colours (0xBFBFBF, 0x404040), 'E' the dark colour's darker shade again
// (0x202020), 'H' and 'S' the fill's lighter and darker half tones
// (0xA0C0E0, 0x204060), 'G' the fill's light colour (0x9FBFDF), 'k'
// black. The ring's pull-down mark is in shades of the edge colour: 'A'
// blended a third toward black (0x555555), 'B' halfway toward white
// (0xBFBFBF), and 'm' system colour 6.
#pragma once

namespace picc_part_pictures {

// A toggle 15 x 15: centre (8, 8), k = 3, u = 1. The base is the raised
// 6 x 6 circle at (5, 5). An up lever: the shaft runs from row 2 (the full
// width) down to the centre row (columns 7 to 9), filled in the fill's
// darker half tone and outlined in the edge's darker shade again; the cap
// over rows 1 and 2, outlined in the edge's dark colour, has the edge
// colour itself at its two lower corners.
inline const char *const kToggleUp = R"(
    .................
    ..DDDDDDDDDDDDD..
    .bDDDDDDDDDDDDDb.
    ..ESSSSSSSSSSSE..
    ...ESSSSSSSSSE...
    ....ESSSSSSSE....
    .....ESSSSSE.....
    .....LESSSE......
    .....LfEEED......
    .....LffffD......
    ......DDDD.......
    .................
    .................
    .................
    .................
    .................
    .................
)";
// A square push 12 x 12 standing out (depth 0x200): e = 3, so the base
// keeps the whole rect and the face starts on the base shrunk by 3, (4, 4)
// to (10, 10). The parallelogram over the top, (4, 4) (4, 9) (7, 6)
// (7, 1), in the fill's lighter half tone outlined in the light colour,
// the one down the right, (4, 9) (9, 9) (12, 6) (7, 6), in the darker half
// tone outlined in the dark colour, and the face 3 down and 3 left, (7, 1)
// to (13, 7).
inline const char *const kPushDepth3 = R"(
    ..............
    .LLLLLLLLLLLb.
    .LffffffffffD.
    .LffffffffffD.
    .LffLLLLLDffD.
    .LfLHHHHDDffD.
    .LLHHHHDSDffD.
    .LLLLLDSSDffD.
    .LffffDSSDffD.
    .LffffDSSDffD.
    .LffffDSDfffD.
    .LffffDDffffD.
    .bDDDDDDDDDDD.
    ..............
)";
// A square LED 12 x 12: the rim is a raised box in the edge colour, the
// lamp the raised box 2 in, filled with colour 2. The highlight (unlit
// 0x100, lit 0x400) is in colour 2's light colour: the arc from 9 to 12
// o'clock of the 4 x 4 circle 2 inside the lamp's rect, (5, 5) to (9, 9),
// runs between the rays through its end points (7, 5) and (5, 7) (v, h),
// both kept: (7, 5) (6, 5) (5, 6) (5, 7); the circle one pixel lower and
// further right adds (8, 6) (7, 6) (6, 7) (6, 8).
inline const char *const kLedHighlight = R"(
    ..............
    .LLLLLLLLLLLb.
    .LbbbbbbbbbbD.
    .LbLLLLLLLbbD.
    .LbLffffffDbD.
    .LbLffGGffDbD.
    .LbLfGfGGfDbD.
    .LbLfGGfffDbD.
    .LbLffGfffDbD.
    .LbLffffffDbD.
    .LbbDDDDDDDbD.
    .LbbbbbbbbbbD.
    .bDDDDDDDDDDD.
    ..............
)";
// A switch 10 x 14 (10 wide) with its paddle up (0x40000): the slot is a
// sunken box in colour 2 (its edges the fill's darker half tone 'S' and
// light colour 'G', the two far corners colour 2 itself), and the paddle a
// raised box in colour 1 in the upper half of the slot's inside, with its
// groove across the middle: dark on the centre row, light on the row
// above, 2 short of the right edge.
inline const char *const kSwitchUp = R"(
    ............
    .SSSSSSSSSf.
    .SLLLLLLLbG.
    .SLLLLLLLDG.
    .SDDDDDDDDG.
    .SLbbbbbbDG.
    .SbDDDDDDDG.
    .SffffffffG.
    .SffffffffG.
    .SffffffffG.
    .SffffffffG.
    .SffffffffG.
    .SffffffffG.
    .SffffffffG.
    .fGGGGGGGGG.
    ............
)";

// An arrow box 10 x 10 (0x4200): a raised box of one ring in colour 2
// (colour 2 where the port is in colour and the flags have 0x200), its
// light 'G' up the left and along the top, its dark 'S' down the right and
// along the bottom, the two far corners colour 2 itself. The head, flat in
// colour 1, lies in the rect f = 10 - 2 = 8 wide and 8 x 0.866 = 6 high
// centred in the box, (2, 1) to (8, 9) (v, h); pointing up its corners are
// (7, 1), (2, 5) and (7, 8). Its left side rises 4 across 5 rows, its right
// side falls 3 across 5 rows, each row's pixel the nearest to the side
// (no row lies halfway), and the paint fills each row between the sides.
inline const char *const kArrowBoxUp = R"(
    ............
    .GGGGGGGGGf.
    .GffffffffS.
    .GffffbfffS.
    .GfffbbbffS.
    .GffbbbbffS.
    .GffbbbbbfS.
    .GfbbbbbbfS.
    .GbbbbbbbbS.
    .GffffffffS.
    .fSSSSSSSSS.
    ............
)";
// Pointing down the corners are (7, 5), (2, 1) and (2, 8): the up head
// turned over.
inline const char *const kArrowBoxDown = R"(
    ............
    .GGGGGGGGGf.
    .GffffffffS.
    .GbbbbbbbbS.
    .GfbbbbbbfS.
    .GffbbbbbfS.
    .GffbbbbffS.
    .GfffbbbffS.
    .GffffbfffS.
    .GffffffffS.
    .fSSSSSSSSS.
    ............
)";
// A path glyph 14 x 9 (0x400) in black and colour 2: g = 4, two squares
// of side 5 at the top left and the bottom right, and the line along row
// 1 + 4 from column 1 + 4 + 1 - 2 to 15 - 4 - 1 + 2, m = 2, joining them.
inline const char *const kPathGlyph = R"(
    ................
    .kkkkk..........
    .kfffk..........
    .kfffk..........
    .kfffk..........
    .kkkkkkkkkkkkkk.
    ..........kfffk.
    ..........kfffk.
    ..........kfffk.
    ..........kkkkk.
    ................
)";
// The ring's pull-down mark in a 10 x 14 rect (10 wide) with the line on
// the left (0x20000): a chiseled line 2 wide from 3 below the top to 5
// above the bottom, its columns at left and left + 1, and a down-pointing
// triangle in system colour 6, e = (10 / 3 + 1) / 2 = 2: 3 wide and 2
// high about the centre.
inline const char *const kRingMarkLeft = R"(
    ............
    ............
    ............
    ............
    .AB.........
    .AB.........
    .AB.........
    .AB..mmm....
    .AB...m.....
    .AB.........
    .AB.........
    ............
    ............
    ............
    ............
    ............
)";

// An up slider 7 x 18 (0x42000): 7 wide, so f = 7 >> 3 = 0 and the slot
// keeps the whole rect, a sunken box in colour 2 like the switch's slot.
// The thumb is the upper half of the slot's inside, (2, 2) to (10, 7): a
// raised box in colour 1 filled with colour 2 (a push face of depth 0),
// its top-right pixel in the dark colour. Its three grooves, a quarter of
// its height (2) apart, are centred on rows 4, 6 and 8: dark on the
// centre row and light on the row above, each from the left edge to 2
// short of the right edge, the later ones drawn over the earlier.
inline const char *const kUpSlider = R"(
    .........
    .SSSSSSf.
    .SLLLLDG.
    .SLLLLDG.
    .SDDDDDG.
    .SLLLLDG.
    .SDDDDDG.
    .SLLLLDG.
    .SDDDDDG.
    .SbDDDDG.
    .SfffffG.
    .SfffffG.
    .SfffffG.
    .SfffffG.
    .SfffffG.
    .SfffffG.
    .SfffffG.
    .SfffffG.
    .fGGGGGG.
    .........
)";

// A knob 8 x 8 (image 243). Pixel (v, h) lies at the clock angle of its
// centre seen from the circle's centre (4, 4), 0 at 12 o'clock and growing
// clockwise; the light angle is atan(8 / 8) = 45 degrees. The 8 x 8 circle
// holds rows of 4, 6, 8, 8, 8, 8, 6 and 4 pixels; its outline (the pixels
// with a side neighbour outside) is 20 pixels. The sectors: the lighter
// half tone from 225 round through 12 o'clock to 45, then the darker from
// 65 to 205, then colour 2 from 45 to 65 and from 205 to 225, each taking
// the pixels whose centres lie within its rays (end points at 65 and 205
// are (v, h) = (2, 7) and (7, 2), rays at 66.8 and 203.2 degrees), ends
// included. Each sector's radii run from its last outline pixel through
// the centre pixel (4, 4) to its first, thin lines by Bresenham's rule:
// the colour-2 sectors' radii put colour 2 on (3, 6) and (6, 3). The
// outline is dark from 45 to 225 and light from 225 to 45, the light drawn
// last, so (1, 6) and (6, 1) on the diagonal are light. Then the cap,
// g = max(2, 8 >> 3) = 2 in: the raised 4 x 4 circle at (2, 2), its rows
// of 2, 4, 4 and 2, filled with colour 2, light from 225 to 45 and dark
// from 45 to 225 round the same centre.
inline const char *const kKnob = R"(
    ..........
    ...LLLL...
    ..LHHHHL..
    .LHHLLffD.
    .LHLffDfD.
    .LHLffDSD.
    .LHfDDSSD.
    ..LffSSD..
    ...DDDD...
    ..........
)";

}  // namespace picc_part_pictures
