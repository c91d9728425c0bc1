// Fonts and text on the engine's own desktop: logical fonts, their
// metrics, measuring and drawing text, the installed faces, character sets
// and the system's fonts.
//
// Faces come from fontconfig and are loaded with FreeType. A logical font
// names a face, which the font set binds to an installed one ("Tahoma",
// "MS Sans Serif", "Arial" ... to Liberation Sans, and so on; see the
// "zrfonts.conf" file beside the engine); a face the set neither has nor
// binds falls back to DejaVu Sans. Text is drawn with hinted monochrome
// glyphs, character after character: no kerning, no shaping. A character
// the face lacks is drawn as the face's missing glyph (a bitmap face's
// default character).
//
// Text of the A calls is bytes in the code page of the font's character
// set (DEFAULT_CHARSET: the engine's active code page); text of the W calls
// is UTF-16. Fonts are drawing objects (gdi.h): selected into a device
// context with SelectObject, deleted with DeleteObject, and GetObject of a
// font writes its LOGFONTA. A context starts with the stock SYSTEM_FONT
// (what the first SelectObject of a font answers).
//
// Heights. A negative lfHeight is the em height in pixels; a positive one
// is the cell height (ascent + descent); 0 is an em height of 12 pixels.
// Heights past 1024 pixels are taken as 1024. Bitmap faces are drawn at
// their strike closest to the height. Text is drawn at its device size: a
// mapping mode moves text, never scales it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"

namespace platform {

constexpr int LF_FACESIZE = 32;
constexpr int LF_FULLFACESIZE = 64;

// Weights (lfWeight, tmWeight).
constexpr int32_t FW_DONTCARE = 0;  // as FW_NORMAL
constexpr int32_t FW_THIN = 100;
constexpr int32_t FW_EXTRALIGHT = 200;
constexpr int32_t FW_LIGHT = 300;
constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_MEDIUM = 500;
constexpr int32_t FW_SEMIBOLD = 600;
constexpr int32_t FW_BOLD = 700;
constexpr int32_t FW_EXTRABOLD = 800;
constexpr int32_t FW_HEAVY = 900;

// Character sets (lfCharSet, tmCharSet) and the code pages of their text.
constexpr uint8_t ANSI_CHARSET = 0;           // 1252
constexpr uint8_t DEFAULT_CHARSET = 1;        // the engine's active code page
constexpr uint8_t SYMBOL_CHARSET = 2;         // each byte is the character of its value
constexpr uint8_t SHIFTJIS_CHARSET = 128;     // 932
constexpr uint8_t HANGUL_CHARSET = 129;       // 949
constexpr uint8_t JOHAB_CHARSET = 130;        // 1361
constexpr uint8_t GB2312_CHARSET = 134;       // 936
constexpr uint8_t CHINESEBIG5_CHARSET = 136;  // 950
constexpr uint8_t GREEK_CHARSET = 161;        // 1253
constexpr uint8_t TURKISH_CHARSET = 162;      // 1254
constexpr uint8_t VIETNAMESE_CHARSET = 163;   // 1258
constexpr uint8_t HEBREW_CHARSET = 177;       // 1255
constexpr uint8_t ARABIC_CHARSET = 178;       // 1256
constexpr uint8_t BALTIC_CHARSET = 186;       // 1257
constexpr uint8_t RUSSIAN_CHARSET = 204;      // 1251
constexpr uint8_t THAI_CHARSET = 222;         // 874
constexpr uint8_t EASTEUROPE_CHARSET = 238;   // 1250

// Precisions, quality, pitch and family of a request: carried in the
// LOGFONTA, never changing the face chosen.
constexpr uint8_t OUT_DEFAULT_PRECIS = 0;
constexpr uint8_t OUT_TT_PRECIS = 4;
constexpr uint8_t CLIP_DEFAULT_PRECIS = 0;
constexpr uint8_t DEFAULT_QUALITY = 0;
constexpr uint8_t DEFAULT_PITCH = 0;
constexpr uint8_t FIXED_PITCH = 1;
constexpr uint8_t VARIABLE_PITCH = 2;
constexpr uint8_t FF_DONTCARE = 0x00;

// 60 bytes.
struct LOGFONTA {
  int32_t lfHeight;
  int32_t lfWidth;  // average character width; 0: the face's own
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];  // NUL-terminated
};

// tmPitchAndFamily, low bits. TMPF_FIXED_PITCH is set for a font whose
// characters differ in width (the name says the opposite of its meaning,
// as callers written for this interface expect); scalable faces have
// TMPF_VECTOR and TMPF_TRUETYPE.
constexpr uint8_t TMPF_FIXED_PITCH = 0x01;
constexpr uint8_t TMPF_VECTOR = 0x02;
constexpr uint8_t TMPF_TRUETYPE = 0x04;

// Metrics in pixels. Ascent and descent come from the face's OS/2 table
// (its Windows ascent and descent), external leading from the hhea line
// gap beyond them, the average width from the OS/2 table, the largest
// width from the face's bounding box; bitmap faces give their strike's
// own ascent, descent, average and largest widths and no leading. Internal leading is height - em height. A drawn bold adds one
// pixel to the average and largest widths.
struct TEXTMETRICA {
  int32_t tmHeight;  // ascent + descent
  int32_t tmAscent;
  int32_t tmDescent;
  int32_t tmInternalLeading;
  int32_t tmExternalLeading;
  int32_t tmAveCharWidth;
  int32_t tmMaxCharWidth;
  int32_t tmWeight;
  int32_t tmOverhang;  // 0
  int32_t tmDigitizedAspectX;
  int32_t tmDigitizedAspectY;
  uint8_t tmFirstChar;
  uint8_t tmLastChar;
  uint8_t tmDefaultChar;
  uint8_t tmBreakChar;
  uint8_t tmItalic;
  uint8_t tmUnderlined;
  uint8_t tmStruckOut;
  uint8_t tmPitchAndFamily;
  uint8_t tmCharSet;
};

// Stock fonts (GetStockObject).
constexpr int ANSI_FIXED_FONT = 11;   // "Courier New", height -13
constexpr int ANSI_VAR_FONT = 12;     // "MS Sans Serif", height -11
constexpr int SYSTEM_FONT = 13;       // "System", height 16, bold
constexpr int DEFAULT_GUI_FONT = 17;  // "MS Shell Dlg", height -11

// A font of the description; 0 when the description is null or the font
// set has no face at all. Any face name gives a font (see the fallback
// above). A weight of FW_SEMIBOLD or more takes the face's bold style,
// else the glyphs are drawn bold: struck again one pixel to the right, so
// one pixel wider and further apart. Italic takes the face's italic style,
// else the glyphs are slanted one pixel to the right for every four rows
// above the baseline (rounded).
HFONT CreateFontIndirectA(const LOGFONTA *font);
// The fonts CreateFontIndirectA made so far: how a caller shows that it
// reused a font instead of making one.
uint64_t GdiFontsMade();

// The selected font's metrics.
bool GetTextMetricsA(HDC dc, TEXTMETRICA *metrics);
// Width and height of a line of `count` bytes (A) or UTF-16 units (W):
// the advances of its characters plus the context's character extra for
// each character; the height is the font's. False for a bad context, a
// negative count, more than 1 << 20 units, or null text with a positive
// count.
bool GetTextExtentPoint32A(HDC dc, const char *text, int count, SIZE *size);
bool GetTextExtentPoint32W(HDC dc, const char16_t *text, int count, SIZE *size);
// The face name of the selected font, as installed ("Liberation Sans" for
// a request of "Arial"). Copies at most size - 1 characters and a NUL and
// answers the characters written with the NUL; face null: the size the
// whole name needs. 0 for a bad context.
int GetTextFaceA(HDC dc, int size, char *face);

// Pixels added after each character by measuring and drawing; answers the
// previous value, 0x80000000 for a bad context. Kept by SaveDC.
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);

// Drawing a line of text whose cell's top-left corner is at (x, y), in the
// text colour. ETO_OPAQUE fills the rect with the background colour first;
// ETO_CLIPPED draws the text only inside the rect; both go through the
// context's clip. With the background mode OPAQUE the text's cell is
// filled with the background colour under the glyphs. Underline and
// strikeout lines run the width of the text, where the face's post and
// OS/2 tables put them (bitmap faces: one row, the second under the
// baseline and half the ascent above it). `dx`, when not null, gives
// each character's advance in place of the font's (the character extra
// still adds); text with characters of two bytes or units is then
// refused. The current position neither moves nor places the text.
// Text is refused as by GetTextExtentPoint32A; option bits other than
// these two are ignored.
constexpr uint32_t ETO_OPAQUE = 0x0002;
constexpr uint32_t ETO_CLIPPED = 0x0004;
bool ExtTextOutA(HDC dc, int x, int y, uint32_t options, const RECT *rect, const char *text, uint32_t count,
                 const int *dx);
bool ExtTextOutW(HDC dc, int x, int y, uint32_t options, const RECT *rect, const char16_t *text, uint32_t count,
                 const int *dx);

// ---- Installed faces -------------------------------------------------------

// Font types of the enumerations.
constexpr uint32_t RASTER_FONTTYPE = 0x0001;
constexpr uint32_t TRUETYPE_FONTTYPE = 0x0004;

struct FONTSIGNATURE {
  uint32_t fsUsb[4];  // Unicode ranges of the face (OS/2 ulUnicodeRange)
  uint32_t fsCsb[2];  // code pages of the face (OS/2 ulCodePageRange)
};

// TEXTMETRICA and what scalable faces add, in pixels at the size the face
// is described at.
struct NEWTEXTMETRICA {
  TEXTMETRICA tm;
  uint32_t ntmFlags;  // NTM_REGULAR, NTM_BOLD, NTM_ITALIC
  uint32_t ntmSizeEM;
  uint32_t ntmCellHeight;
  uint32_t ntmAvgWidth;
};
constexpr uint32_t NTM_ITALIC = 0x00000001;
constexpr uint32_t NTM_BOLD = 0x00000020;
constexpr uint32_t NTM_REGULAR = 0x00000040;

struct NEWTEXTMETRICEXA {
  NEWTEXTMETRICA ntmTm;
  FONTSIGNATURE ntmFontSig;
};

struct ENUMLOGFONTEXA {
  LOGFONTA elfLogFont;
  char elfFullName[LF_FULLFACESIZE];  // "Liberation Sans Bold"
  char elfStyle[LF_FACESIZE];         // "Bold"
  char elfScript[LF_FACESIZE];        // "Western", "Cyrillic", ...
};

// A callback answers non-zero to go on, 0 to stop; the enumeration answers
// the last value a callback answered (0 when none was called).
using FONTENUMPROCA = int (*)(const LOGFONTA *font, const TEXTMETRICA *metrics, uint32_t fontType, LPARAM context);
using FONTFAMEXENUMPROCA = int (*)(const ENUMLOGFONTEXA *font, const NEWTEXTMETRICEXA *metrics, uint32_t fontType,
                                   LPARAM context);

// Face null: one call for each installed face name, in its regular style
// (or the style closest to it). A face name: one call for each style of
// that face, and for a bitmap face each of its sizes (lfHeight its cell
// height); scalable faces are described at an em height of 12 pixels.
// Face names compare ignoring ASCII case.
int EnumFontsA(HDC dc, const char *face, FONTENUMPROCA proc, LPARAM context);
// One call for each installed face and character set it covers, in its
// regular style; the filter's lfFaceName ("" all faces) and lfCharSet
// (DEFAULT_CHARSET: all sets) choose which. `flags` must be 0.
int EnumFontFamiliesExA(HDC dc, const LOGFONTA *filter, FONTFAMEXENUMPROCA proc, LPARAM context, uint32_t flags);

// ---- Character sets and code pages ----------------------------------------

struct CHARSETINFO {
  uint32_t ciCharset;
  uint32_t ciACP;    // the code page
  FONTSIGNATURE fs;  // fsCsb has the code page's bit, the rest 0
};
constexpr uint32_t TCI_SRCCHARSET = 1;   // source: a character set
constexpr uint32_t TCI_SRCCODEPAGE = 2;  // source: a code page
// The character set and code page of a source value; false when the value
// names none of the sets above (DEFAULT_CHARSET included) or the flags
// are neither.
bool TranslateCharsetInfo(uint32_t source, CHARSETINFO *info, uint32_t flags);

using LCID = uint32_t;
using LCTYPE = uint32_t;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
// The code page of the engine's text, in decimal ("1252").
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
// Writes the value and a NUL and answers the characters written with the
// NUL; size 0: the size the value needs. 0 when the type is unknown, the
// locale is neither default or the value does not fit.
int GetLocaleInfoA(LCID locale, LCTYPE type, char *data, int size);

// ---- The system's fonts ----------------------------------------------------

// 340 bytes. The caption font is the system look's; the small caption,
// menu, status and message fonts are "Tahoma" at height -11. Sizes as the
// window frames draw them.
struct NONCLIENTMETRICSA {
  uint32_t cbSize;  // sizeof(NONCLIENTMETRICSA), set by the caller
  int32_t iBorderWidth;
  int32_t iScrollWidth;
  int32_t iScrollHeight;
  int32_t iCaptionWidth;
  int32_t iCaptionHeight;
  LOGFONTA lfCaptionFont;
  int32_t iSmCaptionWidth;
  int32_t iSmCaptionHeight;
  LOGFONTA lfSmCaptionFont;
  int32_t iMenuWidth;
  int32_t iMenuHeight;
  LOGFONTA lfMenuFont;
  LOGFONTA lfStatusFont;
  LOGFONTA lfMessageFont;
};

// SPI_GETICONTITLELOGFONT: `data` a LOGFONTA, `param` its size; the
// icon-title font is "Tahoma" at height -11. SPI_GETNONCLIENTMETRICS:
// `data` a NONCLIENTMETRICSA whose cbSize is set, `param` the same size.
// False for any other action or a size that differs.
constexpr uint32_t SPI_GETICONTITLELOGFONT = 0x001F;
constexpr uint32_t SPI_GETNONCLIENTMETRICS = 0x0029;
bool SystemParametersInfoA(uint32_t action, uint32_t param, void *data, uint32_t winIni);

// ---- The font set ----------------------------------------------------------

// The installed faces are the user's fontconfig set with the bindings of
// "zrfonts.conf" beside the engine, read when a font is first needed.
// Tests pin a set of their own first: the faces of that fontconfig file
// alone, cached where it says. False when the file cannot be loaded, or
// when another set was read already (pinning the same file again is
// true).
[[nodiscard]] bool FontSetPin(const char *configFile);
}  // namespace platform
