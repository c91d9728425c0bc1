// Scaling a font to a rect of another size, for pictures and text drawn
// into a rect other than the one they were made for.
//
// The candidate starts at the source's size times the height ratio, with
// its average width scaled by the width ratio, and shrinks for up to
// eight attempts until the text measured in it is a little narrower than
// the goal (the source's text width times the width ratio): by the
// multiplier of its kind, so that drawing never runs past the rect. A
// scalable source only changes its width between attempts, and its size
// on attempts 4 and 8; a bitmap source changes both every time. The
// winner takes the source's metrics times the height ratio, and remembers
// the width scale so that measuring can spread its text to the source's
// width (font_os_measure.cpp).
#include <cstdlib>

#include "platform/fonts.h"
#include "ui/fonts/font_table.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/strings.h"

float gTTFontSmallerMultiplier = 1.05f;
float gBitmapFontSmallerMultiplier = 1.3f;

namespace {
constexpr int32 kAttempts = 8;
constexpr int32 kSmallestSize = 4;
const char kSample[] = "The quick brown dog jumps over the lazy fox.";

int32 Shrunk(int32 value) { return value - Max(value * 5 / 100, 1); }

// The candidate's text width on the port's context (a printer's while
// printing), else on a context of the root window.
int32 CandidateWidth(FontIndex candidate, const uInt8 *text, int32 length, bool unicode) {
  FontMeasureDC screen;
  const uintptr_t dc = gPort.hdc ? gPort.hdc : screen.dc();
  TSelectOSFont(dc, FontEntryAt(candidate)->osFont);
  const int32 width = FontPlainExtent(dc, text, length, unicode);
  if (width == 0 && length > 0) DPrintf("Error %d from GetTextExtentPoint32", 0);
  return width;
}

bool GoodEnough(FontIndex candidate, int32 width, int32 goal) {
  if (FontEntryAt(candidate)->flags & kFontFlagScalable) return width * gTTFontSmallerMultiplier <= goal;
  return width * gBitmapFontSmallerMultiplier < goal;
}
}  // namespace

FontIndex TScaleFont(FontIndex font, const Rect *source, const Rect *target, const uInt8 *text, int32 length) {
  gTextStatus = 0;
  if (!FontIsLive(font)) {
    DPrintf("Trying to scale a bogus font %ld", long(font));
    gTextStatus = kTextStatusBadFont;
    return FontAddRef(gAppFont);
  }
  const int32 sourceHeight = source->bottom - source->top, sourceWidth = source->right - source->left;
  const int32 targetHeight = target->bottom - target->top, targetWidth = target->right - target->left;
  // A source rect without height or width has no ratio to scale by.
  if (sourceHeight == targetHeight || sourceHeight == 0 || sourceWidth == 0) return FontAddRef(font);

  const double ratio = double(targetHeight) / sourceHeight;
  if (!text) {
    text = reinterpret_cast<const uInt8 *>(kSample);
    length = int32(sizeof kSample - 1);
  }
  const FontEntry from = *FontEntryAt(font);
  const bool unicode = from.flags & kFontFlagUnicode;
  uInt8 name[256];
  PStrCpy(name, FontEntryName(from));
  platform::TEXTMETRICA metrics{};
  int32 sourceTextWidth;
  {
    FontMeasureDC screen;
    sourceTextWidth = TXTextExtentOS(screen.dc(), text, length, font, 0);
    TSelectOSFont(screen.dc(), from.osFont);
    (void)platform::GetTextMetricsA(platform::HDC(screen.dc()), &metrics);
  }

  const int32 sign = from.size < 0 ? -1 : 1;
  int32 size = int32(Min(std::abs(int32(from.size)), metrics.tmHeight) * ratio);
  int32 widthOverride = targetWidth * metrics.tmAveCharWidth / sourceWidth;
  const int32 goal = targetWidth * sourceTextWidth / sourceWidth;
  const bool scalable = from.flags & kFontFlagScalable;
  FontIndex candidate = -1;
  for (int32 attempt = 1; attempt <= kAttempts; ++attempt) {
    if (attempt > 1) {
      widthOverride = Shrunk(widthOverride);
      if (!scalable || attempt == 4 || attempt == 8) size = Shrunk(size);
    }
    size = Max(size, kSmallestSize);
    if (candidate >= 0) TDisposeFont(candidate);
    gFontWidthOverride = widthOverride;
    candidate = TNewFont(name, sign * size, from.style | kFontScaled | kFontTransient, from.weight);
    gFontWidthOverride = 0;
    if (GoodEnough(candidate, CandidateWidth(candidate, text, length, unicode), goal)) break;
  }

  FontEntry &made = *FontEntryAt(candidate);
  if (unicode) made.flags = uInt16(made.flags | kFontFlagUnicode);
  if (made.hScale == 0) {
    const int16 osAscent = made.ascent;
    made.ascent = int16(from.ascent * ratio);
    made.descent = int16(from.descent * ratio);
    made.leading = int16((from.ascent + from.descent + from.leading) * ratio - made.ascent - made.descent);
    made.ascentOffset = made.ascent - osAscent;
    made.hScale = float(targetWidth) / float(sourceWidth);
    made.sourceOSFont = from.osFont;
  }
  return candidate;
}
