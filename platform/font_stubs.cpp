// Placeholders until the font layer lands: every call fails.
#include "platform/fonts.h"

namespace platform {
// A zero handle is also what the header promises when the font set has no face, so callers meet a
// failure they must handle already.
HFONT CreateFontIndirectA(const LOGFONTA *) { return 0; }
uint64_t GdiFontsMade() { return 0; }
// The output structure is left untouched, so a caller must test the result before reading it; the
// two extent calls below behave the same way.
bool GetTextMetricsA(HDC, TEXTMETRICA *) { return false; }
bool GetTextExtentPoint32A(HDC, const char *, int, SIZE *) { return false; }
bool GetTextExtentPoint32W(HDC, const char16_t *, int, SIZE *) { return false; }
int GetTextFaceA(HDC, int, char *) { return 0; }
// Zero would read as a valid previous spacing, so failure is the bad-context value 0x80000000.
int SetTextCharacterExtra(HDC, int) { return int(0x80000000); }
int GetTextCharacterExtra(HDC) { return int(0x80000000); }
bool ExtTextOutA(HDC, int, int, uint32_t, const RECT *, const char *, uint32_t, const int *) { return false; }
bool ExtTextOutW(HDC, int, int, uint32_t, const RECT *, const char16_t *, uint32_t, const int *) { return false; }
// The callback is never called, and 0 is the documented answer for that case.
int EnumFontsA(HDC, const char *, FONTENUMPROCA, LPARAM) { return 0; }
int EnumFontFamiliesExA(HDC, const LOGFONTA *, FONTFAMEXENUMPROCA, LPARAM, uint32_t) { return 0; }
bool TranslateCharsetInfo(uint32_t, CHARSETINFO *, uint32_t) { return false; }
int GetLocaleInfoA(LCID, LCTYPE, char *, int) { return 0; }
bool SystemParametersInfoA(uint32_t, uint32_t, void *, uint32_t) { return false; }
bool FontSetPin(const char *) { return false; }
}  // namespace platform
