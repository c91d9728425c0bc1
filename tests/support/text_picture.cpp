// Text pictures: reading a hand-drawn picture, comparing it with pixels,
// and on a mismatch the message and the files that show what was drawn.
#include "tests/support/text_picture.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#ifndef ZR_PICTURE_OUTPUT_DIR
#error "ZR_PICTURE_OUTPUT_DIR names the folder that failed picture comparisons write to"
#endif

namespace text_picture {
namespace {
// Masks the top byte away, so 0xFF112233 and 0x00112233 count as the same colour.
constexpr uint32_t kColourBits = 0x00FFFFFF;
// Caps the list of coordinates only; the pictures side by side still mark every differing pixel.
constexpr int kListedDifferences = 10;
// The order matters: WriteFailureFiles picks the endings by index, and RemoveFailureFiles deletes
// by the same list.
const char *const kFileEndings[] = {".actual.txt", ".actual.png", ".diff.png"};

std::string Hex(uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", unsigned(pixel));
  return text;
}

std::string PixelCount(int count) { return std::to_string(count) + (count == 1 ? " pixel" : " pixels"); }

// Shows characters without a visible glyph by their byte value. The cast to unsigned char is
// needed because isgraph is undefined for negative values other than EOF.
std::string SymbolText(char symbol) {
  if (std::isgraph(static_cast<unsigned char>(symbol))) return std::string("'") + symbol + "'";
  char text[16];
  std::snprintf(text, sizeof text, "byte 0x%02X", unsigned(static_cast<unsigned char>(symbol)));
  return text;
}

// Why the legend cannot be used, or "".
std::string LegendFault(const Legend &legend) {
  for (size_t i = 0; i < legend.size(); ++i) {
    const Ink &ink = legend[i];
    // A space fails isgraph too: RowsOf strips spaces at row ends, so a space could not reliably
    // stand for a pixel.
    if (!std::isgraph(static_cast<unsigned char>(ink.symbol)) || ink.symbol == '?')
      return "legend symbol " + SymbolText(ink.symbol) + " is not a printable character other than '?'";
    // Actual pixels are masked to 24 bits before comparison, so a legend value with higher bits
    // could never match one.
    if (ink.pixel > kColourBits)
      return "legend pixel " + Hex(ink.pixel) + " of " + SymbolText(ink.symbol) + " has bits above 0x00RRGGBB";
    // Looks only at earlier entries, which still covers each pair once. Repeated pixel values
    // pass, since only symbols must be unique.
    for (size_t j = 0; j < i; ++j)
      if (legend[j].symbol == ink.symbol) return "legend symbol " + SymbolText(ink.symbol) + " is given twice";
  }
  return "";
}

// Null means the symbol is not in the legend; PictureFault turns that into a message before
// MatchesPicture looks symbols up.
const Ink *InkOfSymbol(const Legend &legend, char symbol) {
  for (const Ink &ink : legend)
    if (ink.symbol == symbol) return &ink;
  return nullptr;
}

// The first entry with this colour wins, so an actual picture may show another symbol than the
// expected one where two share a colour.
char SymbolOfPixel(const Legend &legend, uint32_t pixel) {
  for (const Ink &ink : legend)
    if (ink.pixel == pixel) return ink.symbol;
  return '?';
}

// The rows of a picture as written in a test: blank lines around it, the
// indentation its rows share and spaces at the ends of rows left out.
std::vector<std::string> RowsOf(const char *picture) {
  std::vector<std::string> rows;
  std::istringstream in(picture ? picture : "");
  for (std::string line; std::getline(in, line);) {
    // On a row of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and counts as blank below.
    line.erase(line.find_last_not_of(" \t\r") + 1);
    rows.push_back(line);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  // Only blank rows at the two ends go. One in the middle stays as an empty row, which
  // PictureFault then reports as having the wrong width.
  rows.erase(rows.begin(), std::find_if(rows.begin(), rows.end(), [](const std::string &r) { return !r.empty(); }));
  size_t indent = std::string::npos;
  for (const std::string &row : rows)
    if (!row.empty()) indent = std::min(indent, row.find_first_not_of(" \t"));
  // An empty middle row is shorter than the shared indentation, and erase throws when the start
  // lies past the end but here it starts at 0; the minimum just keeps the count within the row.
  // Rows indented by 4 and 6 both lose 4, leaving 2 blanks on the second.
  for (std::string &row : rows) row.erase(0, std::min(indent, row.size()));
  return rows;
}

// Why the picture does not describe a surface of that size, or "".
std::string PictureFault(const std::vector<std::string> &rows, int width, int height, const Legend &legend) {
  // The sizes are checked before any symbol, so that MatchesPicture can index every row by the
  // width and height it was given.
  if (int(rows.size()) != height)
    return "the picture has " + std::to_string(rows.size()) + " rows, the pixels " + std::to_string(height);
  for (size_t y = 0; y < rows.size(); ++y) {
    if (int(rows[y].size()) != width)
      return "row " + std::to_string(y) + " of the picture has " + std::to_string(rows[y].size()) +
             " symbols, the pixels are " + std::to_string(width) + " wide";
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (!InkOfSymbol(legend, rows[y][x]))
        return "symbol " + SymbolText(rows[y][x]) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
               ") is not in the legend";
  }
  return "";
}

// Replaces path separators as well, so a name such as "a/b" becomes "a_b" and stays one file in
// the folder.
std::string SafeFileName(const std::string &text) {
  std::string out = text.empty() ? "picture" : text;
  for (char &c : out)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '_';
  if (out[0] == '.') out[0] = '_';  // never hidden, never "." or ".."
  return out;
}

// A picture compared with the pixels, as rows of 0x00RRGGBB values.
struct Comparison {
  // The pixel vectors are packed row by row without the stride's gaps: pixel (x, y) is at y *
  // width + x.
  int width = 0, height = 0;
  std::vector<uint32_t> actual, expected;
  std::vector<std::string> actualRows;
  std::map<uint32_t, int> strangers;  // colours not in the legend: pixel counts
  int differing = 0;
};

bool WritePng(const std::string &path, int width, int height, const std::vector<uint32_t> &pixels) {
  std::vector<png_byte> rgb(pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // The narrowing casts keep the low 8 bits, so 0x112233 becomes the bytes 0x11, 0x22, 0x33.
    rgb[3 * i] = png_byte(pixels[i] >> 16);
    rgb[3 * i + 1] = png_byte(pixels[i] >> 8);
    rgb[3 * i + 2] = png_byte(pixels[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  // libpng takes the row stride in components, not pixels, hence three times the width.
  const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr) != 0;
  png_image_free(&image);
  return written;
}

// The expected picture in grey, lighter than it is, with the differing
// pixels in red.
std::vector<uint32_t> DiffImage(const Comparison &c) {
  std::vector<uint32_t> out(c.expected.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const uint32_t e = c.expected[i];
    if (c.actual[i] != e) {
      out[i] = 0xFF0000;
      continue;
    }
    // The weights add up to 1000, so luma stays within 0 to 255. Halving it and adding 128 gives
    // greys from 128 for black to 255 for white, against which the red stands out.
    const uint32_t luma = ((e >> 16 & 0xFF) * 299 + (e >> 8 & 0xFF) * 587 + (e & 0xFF) * 114) / 1000;
    const uint32_t grey = 128 + luma / 2;
    out[i] = grey << 16 | grey << 8 | grey;
  }
  return out;
}

// Writes the three files of a failure; what the message says about them.
std::string WriteFailureFiles(const std::string &stem, const Comparison &c) {
  std::error_code error;
  // An existing folder is no error here; the error_code form reports a failure in the message
  // instead of throwing out of the comparison.
  std::filesystem::create_directories(std::filesystem::path(stem).parent_path(), error);
  if (error) return "could not make the folder for " + stem + ": " + error.message();
  std::ofstream text(stem + kFileEndings[0], std::ios::trunc);
  for (const std::string &row : c.actualRows) text << row << '\n';
  if (!c.strangers.empty()) text << '\n';
  for (const auto &[pixel, count] : c.strangers) text << "? " << Hex(pixel) << " (" << PixelCount(count) << ")\n";
  // Closing flushes the buffered rows, so the stream check below also catches a write that fails
  // only then.
  text.close();
  std::string said;
  if (!text) said += "could not write " + stem + kFileEndings[0] + "\n";
  if (!WritePng(stem + kFileEndings[1], c.width, c.height, c.actual))
    said += "could not write " + stem + kFileEndings[1] + "\n";
  if (!WritePng(stem + kFileEndings[2], c.width, c.height, DiffImage(c)))
    said += "could not write " + stem + kFileEndings[2] + "\n";
  return said.empty() ? "written: " + stem + ".{actual.txt,actual.png,diff.png}\n" : said;
}

std::string MismatchReport(const Comparison &c, const std::vector<std::string> &expectedRows, const Legend &legend) {
  std::ostringstream out;
  out << c.differing << " of " << c.width * c.height << " pixels differ";
  int listed = 0;
  // Both loops test the count, since ending the inner one alone would let the next row go on
  // listing.
  for (int y = 0; y < c.height && listed < kListedDifferences; ++y)
    for (int x = 0; x < c.width && listed < kListedDifferences; ++x) {
      const size_t i = size_t(y) * c.width + x;
      if (c.actual[i] == c.expected[i]) continue;
      out << "\n  (" << x << ", " << y << "): expected '" << expectedRows[y][x] << "' " << Hex(c.expected[i])
          << ", actual '" << SymbolOfPixel(legend, c.actual[i]) << "' " << Hex(c.actual[i]);
      ++listed;
    }
  if (listed < c.differing) out << "\n  ...";
  // Each column is at least as wide as the word "expected", plus a gap of 2. A picture 3 wide gets
  // columns of 10: "actual" is padded by 4, "expected" by 2 and each row by 7.
  const size_t column = std::max<size_t>(c.width, 8) + 2;
  out << "\n  " << std::string("actual").append(column - 6, ' ') << std::string("expected").append(column - 8, ' ')
      << "differing";
  for (int y = 0; y < c.height; ++y) {
    std::string marks(size_t(c.width), '.');
    for (int x = 0; x < c.width; ++x)
      if (c.actual[size_t(y) * c.width + x] != c.expected[size_t(y) * c.width + x]) marks[x] = 'x';
    out << "\n  " << std::string(c.actualRows[y]).append(column - c.width, ' ')
        << std::string(expectedRows[y]).append(column - c.width, ' ') << marks;
  }
  for (const auto &[pixel, count] : c.strangers)
    out << "\n  '?' " << Hex(pixel) << " is not in the legend (" << PixelCount(count) << ")";
  return out.str();
}

void RemoveFailureFiles(const std::string &stem) {
  std::error_code ignored;  // files that are not there are what is wanted
  for (const char *ending : kFileEndings) std::filesystem::remove(stem + ending, ignored);
}
}  // namespace

// Outside a running test only the given name is used. The suite and test names keep pictures of
// the same name in different tests from overwriting each other's files.
std::string FailureFileStem(const char *name) {
  std::string file = name ? name : "";
  if (const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info())
    file = std::string(test->test_suite_name()) + "." + test->name() + "." + file;
  return (std::filesystem::path(ZR_PICTURE_OUTPUT_DIR) / SafeFileName(file)).string();
}

::testing::AssertionResult MatchesPicture(const char *name, const uint32_t *pixels, int width, int height, int stride,
                                          const Legend &legend, const char *picture) {
  const std::string title = std::string("picture \"") + (name ? name : "") + "\": ";
  if (const std::string fault = LegendFault(legend); !fault.empty())
    return ::testing::AssertionFailure() << title << fault;
  if (!pixels || width <= 0 || height <= 0 || stride < width)
    return ::testing::AssertionFailure() << title << "no pixels to compare (" << width << " x " << height << ", stride "
                                         << stride << ")";
  const std::vector<std::string> expectedRows = RowsOf(picture);
  if (const std::string fault = PictureFault(expectedRows, width, height, legend); !fault.empty())
    return ::testing::AssertionFailure() << title << "malformed: " << fault;

  Comparison c;
  c.width = width;
  c.height = height;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      // Steps by the stride, so padding at the end of a row is never read as pixels.
      const uint32_t actual = pixels[size_t(y) * stride + x] & kColourBits;
      // PictureFault has found every symbol in the legend by now, so the lookup cannot give null.
      const uint32_t expected = InkOfSymbol(legend, expectedRows[y][x])->pixel;
      const char symbol = SymbolOfPixel(legend, actual);
      // LegendFault refuses '?' as a symbol, so here it can only mean a colour the legend lacks.
      if (symbol == '?') ++c.strangers[actual];
      // Compares colours rather than symbols, so two symbols for one colour count as equal.
      if (actual != expected) ++c.differing;
      c.actual.push_back(actual);
      c.expected.push_back(expected);
      row += symbol;
    }
    c.actualRows.push_back(row);
  }
  // Taken from the same name on success and failure, so that a match finds and removes what an
  // earlier mismatch wrote.
  const std::string stem = FailureFileStem(name);
  if (c.differing == 0) {
    RemoveFailureFiles(stem);
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << title << MismatchReport(c, expectedRows, legend) << "\n"
                                       << WriteFailureFiles(stem, c);
}
}  // namespace text_picture
