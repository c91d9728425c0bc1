// The sample texts whose widths a VI's font table keeps for each font, so
// that a VI loaded where the font measures otherwise can be laid out again.
#include <cstring>

#include "ui/fonts/stored_font_table.h"
#include "zr/font_map.h"

namespace {
const char kLowerSample[] = "abcdefghijklnopqrstuvxyzIJ0123456789,.;-";
const char kUpperSample[] = "mwABCDEFGHKLMNOPQRSTUVWXYZ+";

int32 SampleWidth(const char *sample, FontIndex font) {
  TextSize size{};
  TTextSize(reinterpret_cast<const uInt8 *>(sample), int32(std::strlen(sample)), font, &size);
  return size.width;
}
}  // namespace

void TMeasureFontSamples(FontIndex font, int32 *lowerWidth, int32 *upperWidth) {
  *lowerWidth = SampleWidth(kLowerSample, font);
  *upperWidth = SampleWidth(kUpperSample, font);
}

bool FontMeasuresAsSaved(FontIndex font, const StoredFontEntry &entry) {
  int16 ascent = 0, descent = 0, leading = 0;
  (void)TGetFontMetrics(font, &ascent, &descent, &leading);
  int32 lower = 0, upper = 0;
  TMeasureFontSamples(font, &lower, &upper);
  return ascent + descent + leading == entry.lineHeight && lower == entry.lowerWidth && upper == entry.upperWidth;
}
