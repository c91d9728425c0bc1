// Measuring text.
#include "zr/text.h"

namespace {
// Until the font table exists every font measures as a fixed-pitch cell.
constexpr int32 kCellWidth = 8;
constexpr int32 kCellHeight = 16;
}  // namespace

void TTextSize(const uInt8 * /*bytes*/, int32 length, FontIndex /*font*/, TextSize *size) {
  int64 width = length > 0 ? int64(length) * kCellWidth : 0;
  size->height = int16(kCellHeight);
  size->width = int16(width > 0x7FFF ? 0x7FFF : width);
}
