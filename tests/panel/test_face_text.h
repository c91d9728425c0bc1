// Text in the pinned test face "ZrTest" 10 painted into a text picture:
// the glyphs drawn by hand from its bitmap font, each glyph's rows from
// its first row in the 10-row line, and its advance. A character the face
// lacks is drawn as its blank (4 pixels).
#pragma once

#include <string>
#include <vector>

namespace test_face_text {

struct Glyph {
  std::vector<std::string> rows;
  int firstRow;
  int advance;
};
inline const Glyph kGlyphA = {{"..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"}, 1, 6};
inline const Glyph kGlyphB = {{"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}, 1, 6};
inline const Glyph kGlyphW = {{"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}, 1, 6};
inline const Glyph kGlyphI = {{"#", ".", "#", "#", "#", "#", "#"}, 1, 2};
inline const Glyph kGlyphL = {{"#", "#", "#", "#", "#", "#", "#", "#"}, 0, 2};
inline const Glyph kBlank = {{}, 0, 4};
inline const Glyph &GlyphOf(char c) {
  switch (c) {
    case 'A': return kGlyphA;
    case 'B': return kGlyphB;
    case 'W': return kGlyphW;
    case 'i': return kGlyphI;
    case 'l': return kGlyphL;
    default: return kBlank;
  }
}

// The text of a label whose rect's top-left is (left, top), its ink '#',
// painted on the picture's rows from the rect's left edge.
inline void Paint(std::vector<std::string> &rows, int left, int top, const std::string &text) {
  int x = left;
  for (const char c : text) {
    const Glyph &glyph = GlyphOf(c);
    for (size_t row = 0; row < glyph.rows.size(); ++row)
      for (size_t column = 0; column < glyph.rows[row].size(); ++column)
        if (glyph.rows[row][column] == '#') rows[size_t(top + glyph.firstRow) + row][size_t(x) + column] = '#';
    x += glyph.advance;
  }
}

}  // namespace test_face_text
