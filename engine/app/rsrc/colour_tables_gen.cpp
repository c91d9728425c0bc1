// colour_tables_gen: prints the colour resources of the engine's resource
// file in the form of zrapp.src, all from two lists: the colours of the
// default palette at 8 bits (the 6-level cube in index order, then five
// greys between its greys) and at 4 bits (the 5-level cube, then four
// greys). The stored colour numbers (M indexes) list the same colours
// from white down to black: the cube from its last cell to its second,
// the greys from light to dark, black last, so that M index 0 is white and
// the last one black. The inverse tables give the M index of each palette
// index, the index maps the palette index of each M index.
//
// zrapp.src holds this program's output between its two marker lines; the
// build's check compares them.
#include <cstdio>
#include <vector>

namespace {
using Colour = unsigned;

Colour Grey(unsigned v) { return v << 16 | v << 8 | v; }
Colour Rgb(unsigned r, unsigned g, unsigned b) { return r << 16 | g << 8 | b; }

// The palette of a depth: the cube of `levels` values, then the greys.
std::vector<Colour> Palette(const std::vector<unsigned> &levels, const std::vector<unsigned> &greys) {
  std::vector<Colour> colours;
  const size_t n = levels.size();
  for (size_t i = 0; i < n * n * n; ++i) colours.push_back(Rgb(levels[i / (n * n)], levels[i / n % n], levels[i % n]));
  for (unsigned v : greys) colours.push_back(Grey(v));
  return colours;
}

// The palette index of each M index: the cube's cells from the last to
// the second, the greys from the last to the first, then the cube's first
// cell (black).
std::vector<unsigned> PaletteIndexOfM(size_t cubeCells, size_t greys) {
  std::vector<unsigned> order;
  for (size_t cell = cubeCells - 1; cell >= 1; --cell) order.push_back(unsigned(cell));
  for (size_t k = greys; k >= 1; --k) order.push_back(unsigned(cubeCells + k - 1));
  order.push_back(0);
  return order;
}

std::vector<unsigned> Inverse(const std::vector<unsigned> &map) {
  std::vector<unsigned> inverse(map.size());
  for (size_t m = 0; m < map.size(); ++m) inverse[map[m]] = unsigned(m);
  return inverse;
}

void Words(const char *header, const char *comment, const std::vector<Colour> &words) {
  std::printf("\n# %s\n%s\n", comment, header);
  for (Colour c : words) std::printf("u32 0x%06X\n", c);
}

void Bytes(const char *header, const char *comment, const std::vector<unsigned> &bytes) {
  std::printf("\n# %s\n%s\n", comment, header);
  for (size_t i = 0; i < bytes.size(); i += 16) {
    std::printf("bytes");
    for (size_t j = i; j < bytes.size() && j < i + 16; ++j) std::printf(" %u", bytes[j]);
    std::printf("\n");
  }
}
}  // namespace

int main() {
  const std::vector<Colour> eight = Palette({0, 51, 102, 153, 204, 255}, {25, 76, 127, 178, 229});
  const std::vector<Colour> four = Palette({0, 64, 128, 192, 255}, {32, 96, 160, 224});
  const std::vector<unsigned> m8 = PaletteIndexOfM(216, 5), m4 = PaletteIndexOfM(125, 4);

  std::printf("# --- colour tables: written by colour_tables_gen, do not edit by hand ---\n");
  std::vector<Colour> palette{unsigned(eight.size())};
  for (size_t i = 0; i < eight.size(); ++i) {
    palette.push_back(i < four.size() ? four[i] : 0);
    palette.push_back(eight[i]);
  }
  Words("[PALT 1001]", "The application palette: the entry count, then {4-bit, 8-bit} colour pairs.", palette);

  std::vector<Colour> c8, c4;
  for (unsigned index : m8) c8.push_back(eight[index]);
  for (unsigned index : m4) c4.push_back(four[index]);
  Words("[8BCT 800]", "The colour of each M index at 8 bits and more.", c8);
  Words("[4BCT 401]", "The colour of each M index at 4 bits.", c4);

  // Both colour modes map the same colours.
  Bytes("[8BIT 800]", "The M index of each 8-bit palette index (alternate colour mode).", Inverse(m8));
  Bytes("[8BIT 805]", "The same for the normal colour mode.", Inverse(m8));
  Bytes("[4BIT 401]", "The M index of each 4-bit palette index.", Inverse(m4));
  Bytes("[8BIT 810]", "The 8-bit palette index of each M index (alternate colour mode).", m8);
  Bytes("[8BIT 820]", "The same for the normal colour mode.", m8);
  Bytes("[4BIT 410]", "The 4-bit palette index of each M index.", m4);
  std::printf("# --- end of the colour tables ---\n");
  return 0;
}
