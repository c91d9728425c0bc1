// Measuring text through the OS.
//
// A scaled font (TScaleFont) is an OS font of a smaller size standing in
// for its source font in a rect of another size; its text should still
// take the source's width times the scale. When it comes out narrower,
// the difference is spread over the gaps between its characters as extra
// character spacing, lowered a pixel at a time while the text is too wide.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/fonts.h"
#include "ui/fonts/font_table.h"
#include "zr/memory.h"

int32 FontPlainExtent(uintptr_t dc, const uInt8 *bytes, int32 length, bool unicode) {
  platform::SIZE size{};
  bool measured;
  if (unicode) {
    // The units of a string that starts on an odd address are first copied
    // to an aligned block.
    const int32 units = length / 2;
    std::vector<char16_t> aligned(size_t(units > 0 ? units : 0));
    if (units > 0) memcpy(aligned.data(), bytes, size_t(units) * 2);
    measured = platform::GetTextExtentPoint32W(platform::HDC(dc), aligned.data(), units, &size);
  } else {
    measured = platform::GetTextExtentPoint32A(platform::HDC(dc), reinterpret_cast<const char *>(bytes), length, &size);
  }
  return measured ? size.cx : 0;
}

int32 TXTextExtentOS(uintptr_t dc, const uInt8 *bytes, int32 length, FontIndex font, Bool32 keepSpacing) {
  const FontEntry entry = *FontEntryAt(font);
  const bool unicode = entry.flags & kFontFlagUnicode;
  TSelectOSFont(dc, entry.osFont);
  int32 width = FontPlainExtent(dc, bytes, length, unicode);
  const int32 characters = unicode ? length / 2 : length;
  if (entry.hScale == 0 || characters <= 1) return width;

  int32 sourceWidth;
  {
    FontMeasureDC screen;
    TSelectOSFont(screen.dc(), entry.sourceOSFont);
    sourceWidth = FontPlainExtent(screen.dc(), bytes, length, unicode);
  }
  TSelectOSFont(dc, entry.osFont);
  const auto target = int32(std::floor(double(sourceWidth) * entry.hScale));
  if (width < target) {
    const auto context = platform::HDC(dc);
    int32 extra = (target - width) / (characters - 1);
    (void)platform::SetTextCharacterExtra(context, extra);
    width = FontPlainExtent(dc, bytes, length, unicode);
    while (width > target && extra > 0) {
      (void)platform::SetTextCharacterExtra(context, --extra);
      width = FontPlainExtent(dc, bytes, length, unicode);
    }
    if (!keepSpacing) (void)platform::SetTextCharacterExtra(context, 0);
  }
  return width;
}

bool TXHasTabsOrNuls(const uInt8 *bytes, int32 length) {
  for (int32 i = 0; i < length; ++i)
    if (bytes[i] == '\t' || bytes[i] == 0) return true;
  return false;
}

UPtr TXTabsToSpaces(const uInt8 *bytes, int32 length) {
  UPtr copy = DSNewPtr(size_t(length > 0 ? length : 0) + 1);
  if (!copy) return nullptr;
  for (int32 i = 0; i < length; ++i) copy[i] = bytes[i] == '\t' || bytes[i] == 0 ? ' ' : bytes[i];
  return copy;
}
