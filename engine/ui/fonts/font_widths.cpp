// Measuring text in a font. Each western single-byte font caches the
// widths of its 256 byte codes after its name, so text is measured by one
// table lookup a byte; a fixed-pitch font keeps only its one width. The
// OS is asked only for Unicode and non-western fonts and for fonts whose
// widths do not add up (kerning, or wider than a byte can hold).
//
// The widths are measured when text in the font is first measured, not
// when the font is made: the OS lays out every byte's glyph for them, and
// most fonts made at start-up (the predefined ones and those held for the
// menus) measure no text before the first window shows, or ever.
#include <cstring>

#include "platform/fonts.h"
#include "ui/fonts/font_table.h"
#include "zr/draw_port.h"

namespace {
constexpr int32 kByteCodes = 256;
constexpr int32 kWidestCachedCharacter = 255;

int16 Clamped(int64 width) { return int16(width > 0x7FFF ? 0x7FFF : width); }

int16 LineHeight(const FontEntry &entry) { return int16(entry.ascent + entry.descent + entry.leading); }

bool IsHexDigit(int32 c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Measures each byte alone; false when a width cannot be cached, or when
// "Wi" is not as wide as its parts (the face kerns).
bool MeasureBytes(FontIndex font, uInt8 widths[kByteCodes]) {
  FontMeasureDC screen;
  TSelectOSFont(screen.dc(), FontEntryAt(font)->osFont);
  int32 measured[kByteCodes];
  for (int32 code = 0; code < kByteCodes; ++code) {
    const uInt8 byte = uInt8(code);
    measured[code] = FontPlainExtent(screen.dc(), &byte, 1, false);
    if (measured[code] > kWidestCachedCharacter) return false;
    widths[code] = uInt8(measured[code]);
  }
  const uInt8 pair[] = {'W', 'i'};
  return FontPlainExtent(screen.dc(), pair, 2, false) == measured['W'] + measured['i'];
}

// Keeps only the name in the entry's name handle.
void DropWidthTable(FontEntry *entry) {
  if (entry->flags & kFontFlagWidthTable) (void)AZSetHandleSize(entry->name, (*entry->name)[0] + 1);
}
}  // namespace

void TCalcFontWidths(FontIndex font) {
  FontEntry *entry = FontEntryAt(font);
  if (!entry || !entry->name || entry->size < 1) return;
  DropWidthTable(entry);
  entry->flags = 0;
  entry->fixedWidth = 0;
  uInt16 flags = TIsWesternCharset(font) ? 0 : kFontFlagNotWestern;
  {
    FontMeasureDC screen;
    platform::TEXTMETRICA metrics{};
    TSelectOSFont(screen.dc(), entry->osFont);
    if (platform::GetTextMetricsA(platform::HDC(screen.dc()), &metrics) &&
        (metrics.tmPitchAndFamily & (platform::TMPF_VECTOR | platform::TMPF_TRUETYPE)))
      flags |= kFontFlagScalable;
  }
  if (!(entry->style & kFontTransient)) flags |= kFontFlagWidthsUnmeasured;
  entry->flags = flags;
}

void FontMeasureWidths(FontIndex font) {
  FontEntry *entry = FontEntryAt(font);
  if (!entry || !(entry->flags & kFontFlagWidthsUnmeasured)) return;
  entry->flags = uInt16(entry->flags & ~kFontFlagWidthsUnmeasured);
  // The flags the entry gained since it was made (the Unicode variant's)
  // stay; the table is kept for a font of a western character set, as
  // when the font was made.
  const bool western = TIsWesternCharset(font);
  uInt8 widths[kByteCodes];
  if (!MeasureBytes(font, widths)) return;
  widths['\t'] = widths[' '];
  uInt16 flags = kFontFlagHexAsSpace;
  bool fixed = true;
  for (int32 code = 1; code < kByteCodes; ++code) fixed = fixed && widths[code] == widths[0];
  entry = FontEntryAt(font);
  if (fixed) {
    entry->flags |= flags;
    entry->fixedWidth = widths[0];
    return;
  }
  for (int32 code = 0; code < kByteCodes; ++code)
    if (IsHexDigit(code) && widths[code] != widths[' ']) flags &= uInt16(~kFontFlagHexAsSpace);
  if (western) {
    const int32 nameSize = (*entry->name)[0] + 1;
    if (AZSetHandleSize(entry->name, nameSize + kByteCodes) == kErrNone) {
      memcpy(*entry->name + nameSize, widths, kByteCodes);
      flags |= kFontFlagWidthTable;
    }
  }
  entry->flags |= flags;
}

void TTextSize(const uInt8 *bytes, int32 length, FontIndex font, TextSize *size) {
  font = FontOrAppFont(font);
  FontMeasureWidths(font);
  const FontEntry &entry = *FontEntryAt(font);
  if (entry.flags & kFontFlagUnicode) return TMeasureTextOS(bytes, length, font, size);
  size->height = LineHeight(entry);
  if (length <= 0) {
    size->width = 0;
  } else if (entry.fixedWidth) {
    size->width = Clamped(int64(entry.fixedWidth) * length);
  } else if (entry.flags & kFontFlagWidthTable) {
    const uInt8 *widths = FontEntryWidths(entry);
    int64 width = 0;
    for (int32 i = 0; i < length; ++i) width += widths[bytes[i]];
    size->width = Clamped(width);
  } else {
    TMeasureTextOS(bytes, length, font, size);
  }
}

void TMeasureTextOS(const uInt8 *bytes, int32 length, FontIndex font, TextSize *size) {
  font = FontOrAppFont(font);
  const bool unicode = FontEntryAt(font)->flags & kFontFlagUnicode;
  // Tabs and NULs take a space's width; without memory for the copy the
  // stored bytes are measured.
  UPtr spaced = unicode || length <= 0 || !TXHasTabsOrNuls(bytes, length) ? nullptr : TXTabsToSpaces(bytes, length);
  const uInt8 *text = spaced ? spaced : bytes;
  int32 width = 0;
  if (length > 0) {
    if (gPort.hdc) {
      width = TXTextExtentOS(gPort.hdc, text, length, font, 0);
    } else {
      FontMeasureDC screen;
      width = TXTextExtentOS(screen.dc(), text, length, font, 0);
    }
  }
  if (spaced) DSDisposePtr(spaced);
  const int16 height = LineHeight(*FontEntryAt(font));
  size->height = height < 3 ? 3 : height;
  size->width = Clamped(width);
}
