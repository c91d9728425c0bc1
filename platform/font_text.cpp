// Measuring text and asking about the selected font.
#include <algorithm>
#include <cstring>

#include "platform/font_internal.h"

namespace platform {
using namespace font_detail;

namespace {
TEXTMETRICA MetricsOf(const Font &font) {
  TEXTMETRICA m = font.real->Metrics();
  const LOGFONTA &l = font.logical;
  // Zero is tested before clamping, which would otherwise turn it into 1: a weight of 0 reports
  // 400, 1200 reports 1000 and -5 reports 1.
  m.tmWeight = l.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp(l.lfWeight, 1, 1000);
  m.tmItalic = l.lfItalic ? 1 : 0;
  m.tmUnderlined = l.lfUnderline ? 1 : 0;
  m.tmStruckOut = l.lfStrikeOut ? 1 : 0;
  m.tmCharSet = font.charset;
  return m;
}

// Looks the context up itself because it needs the character extra as well as the font. It writes
// size without a null check, so both callers test the pointer first.
bool MeasureCodes(HDC handle, const std::u32string &codes, SIZE *size) {
  const gdi_detail::Dc *dc = gdi_detail::FindDc(handle);
  Font *font = dc ? FontOf(*dc) : nullptr;
  if (!font) return false;
  size->cx = WidthOf(*font->real, codes, dc->state.charExtra);
  size->cy = font->real->Metrics().tmHeight;
  return true;
}

// The font of a context, or null.
Font *SelectedFont(HDC handle) {
  const gdi_detail::Dc *dc = gdi_detail::FindDc(handle);
  return dc ? FontOf(*dc) : nullptr;
}
}  // namespace

bool GetTextMetricsA(HDC dc, TEXTMETRICA *metrics) {
  const Font *font = SelectedFont(dc);
  if (!font || !metrics) return false;
  *metrics = MetricsOf(*font);
  return true;
}

bool GetTextExtentPoint32A(HDC dc, const char *text, int count, SIZE *size) {
  const Font *font = SelectedFont(dc);
  // The count is checked before it is cast to size_t, where a negative one would become huge.
  if (!font || !size || !TextFits(text, count)) return false;
  std::u32string &codes = ThreadLayout().codes;
  // The count is in bytes, but the width is taken over decoded characters, so a two-byte character
  // is measured once.
  DecodeCodePage(font->codePage, text, size_t(count), &codes);
  return MeasureCodes(dc, codes, size);
}

// Decoding UTF-16 needs no font, so a context without one is refused only in MeasureCodes.
bool GetTextExtentPoint32W(HDC dc, const char16_t *text, int count, SIZE *size) {
  if (!size || !TextFits(text, count)) return false;
  std::u32string &codes = ThreadLayout().codes;
  DecodeUtf16(text, size_t(count), &codes);
  return MeasureCodes(dc, codes, size);
}

int GetTextFaceA(HDC dc, int size, char *face) {
  const Font *font = SelectedFont(dc);
  if (!font) return 0;
  const std::string &name = font->real->Family();
  const int needed = int(name.size()) + 1;
  // Tested before the size, so a caller can ask for the needed length with a size of 0.
  if (!face) return needed;
  if (size <= 0) return 0;
  // For the 15 characters of "Liberation Sans", size 8 copies 7 and returns 8, while size 32
  // copies 15 and returns 16.
  const int copied = std::min(needed - 1, size - 1);
  std::memcpy(face, name.data(), size_t(copied));
  face[copied] = '\0';
  return copied + 1;
}

int SetTextCharacterExtra(HDC handle, int extra) {
  gdi_detail::Dc *dc = gdi_detail::FindDc(handle);
  if (!dc) return int(0x80000000);
  gdi_detail::NoteWork();
  const int previous = dc->state.charExtra;
  // Stored without a range check, negative values included; MeasureCodes reads it at the next
  // measurement.
  dc->state.charExtra = extra;
  return previous;
}

int GetTextCharacterExtra(HDC handle) {
  const gdi_detail::Dc *dc = gdi_detail::FindDc(handle);
  return dc ? dc->state.charExtra : int(0x80000000);
}
}  // namespace platform
