// String output for text drawing: the bytes of one font written at a
// point, with the extra character spacing that makes a scaled font's text
// as wide as its source font's at the scale.
#include <cstring>
#include <vector>

#include "platform/fonts.h"
#include "ui/fonts/font_table.h"
#include "zr/text_draw.h"

namespace {

// Writes the bytes in the font selected into the context, with the spacing
// set before, and resets the spacing.
void WriteBytes(uintptr_t dc, int32 h, int32 v, uInt32 options, const void *clip, const uInt8 *bytes, int32 length,
                const FontEntry &entry) {
  const auto context = platform::HDC(dc);
  const auto rect = static_cast<const platform::RECT *>(clip);
  const int32 top = v + entry.ascentOffset;
  if (entry.flags & kFontFlagUnicode) {
    // UTF-16 units that start on an odd address are copied to an aligned
    // block first.
    const int32 units = length / 2;
    std::vector<char16_t> aligned(size_t(units > 0 ? units : 0));
    if (units > 0) std::memcpy(aligned.data(), bytes, size_t(units) * 2);
    (void)platform::ExtTextOutW(context, h, top, options, rect, aligned.data(), uInt32(units), nullptr);
  } else {
    (void)platform::ExtTextOutA(context, h, top, options, rect, reinterpret_cast<const char *>(bytes), uInt32(length),
                                nullptr);
  }
  (void)platform::SetTextCharacterExtra(context, 0);
}

}  // namespace

int32 TXDrawString(uintptr_t dc, int32 h, int32 v, uInt32 options, const void *clip, const uInt8 *bytes, int32 length,
                   FontIndex font) {
  if (length <= 0) return 0;
  const int32 width = TXTextExtentOS(dc, bytes, length, font, 1);
  WriteBytes(dc, h, v, options, clip, bytes, length, *FontEntryAt(font));
  return width;
}

void TXDrawStringUnmeasured(uintptr_t dc, int32 h, int32 v, uInt32 options, const void *clip, const uInt8 *bytes,
                            int32 length, FontIndex font) {
  if (length <= 0) return;
  const FontEntry entry = *FontEntryAt(font);
  // Only a scaled font's text is measured: its spacing comes from that.
  if (entry.hScale != 0)
    (void)TXTextExtentOS(dc, bytes, length, font, 1);
  else
    TSelectOSFont(dc, entry.osFont);
  WriteBytes(dc, h, v, options, clip, bytes, length, entry);
}
