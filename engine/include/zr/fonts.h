// The font manager: the engine's one table of fonts. Text everywhere names
// its font by a FontIndex, a reference-counted index into the table; every
// call that answers a FontIndex hands the caller one new reference, given
// back with TDisposeFont. An index that is negative, past the end or names
// an entry without references is a bad font: most calls then use the app
// font and leave kTextStatusBadFont in gTextStatus. Main thread only.
//
// Three predefined fonts (app, system, dialog), named "0", "1" and "2" in
// the table and "App Font", "Sys Font" and "Dlg Font" to users, come from
// the configuration keys appFont, systemFont and dialogFont, or from the
// desktop's icon-title and menu fonts when those are absent.
#pragma once

#include <cstdint>

#include "zr/geometry.h"
#include "zr/resources.h"
#include "zr/text.h"

namespace platform {
struct TEXTMETRICA;
}

// Style bits of requests and entries. Matching compares kFontMatchStyles;
// the flat form keeps the low six bits and the Unicode variant.
enum : int32 {
  kFontStrikeOut = 0x0001,
  kFontItalic = 0x0002,
  kFontUnderline = 0x0004,
  kFontOutline = 0x0008,
  kFontLowStyles = 0x003F,
  kFontUnicodeRequest = 0x0040,  // in requests only
  kFontUnicodeVariant = 0x0100,
  kFontScriptBits = 0x0600,
  kFontScaled = 0x1000,
  kFontStockObject = 0x2000,  // the OS font is never deleted
  kFontSubstituted = 0x4000,  // a stock font stands in for the one asked for
  kFontTransient = 0x8000,    // the OS's own face name, no width table, gone when unreferenced
  kFontMatchStyles = 0x903F,
  kFontRequestStyles = 0x907F,  // what TNewFont keeps of a request
};

// TModifyFont's change mask.
enum : int32 {
  kFontChangeName = 0x01,
  kFontAddStyle = 0x02,
  kFontSetSize = 0x04,
  kFontSetWeight = 0x08,
  kFontAddSize = 0x10,
  kFontToggleStyle = 0x20,
  kFontAddWeight = 0x40,
  kFontSetStyle = 0x80,
  kFontSetUnicode = 0x100,
};

// TFontCompare's mask and answer bits.
enum : int32 {
  kFontDiffName = 0x01,
  kFontDiffSize = 0x04,
  kFontDiffWeight = 0x08,
  kFontDiffStyle = 0x80,
  kFontDiffUnicode = 0x100,
};

// The text status word: cleared by most font calls on entry, which then
// leave one of these.
enum : int32 {
  kTextStatusNoResource = 0x01,  // a font resource was unreadable, or a predefined font nearly lost
  kTextStatusNoText = 0x02,
  kTextStatusSubstituted = 0x04,
  kTextStatusPredefinedDiffer = 0x08,
  kTextStatusBadFont = 0x10,
  kTextStatusMetricsDiffer = 0x20,
  kTextStatusScriptFont = 0x40,
};
extern int32 gTextStatus;

// The predefined fonts; -1 until TXInitFonts. Their indices stay fixed for
// the run and they never lose their last reference.
extern FontIndex gAppFont;
extern FontIndex gSystemFont;
extern FontIndex gDialogFont;

// Weights run from -1000 to 1000, 0 normal; "bold" is 1000.
constexpr int32 kFontWeightBold = 1000;

// Start and end, run by the text manager: TXInitFonts reads the font
// settings and makes the table, the predefined fonts and the fonts held
// for the run (0, or the memory manager's error); TXFinishFonts kills every
// entry and frees the table.
[[nodiscard]] MgErr TXInitFonts(void);
void TXFinishFonts(void);

// Finding, deriving and releasing. The argument's reference is never
// consumed. size is the OS height: negative, the em height in pixels;
// positive, the cell height.
ZR_EXPORT FontIndex TNewFont(ConstPStr name, int32 size, int32 style, int32 weight);
ZR_EXPORT void TDisposeFont(FontIndex font);
// The font with the attributes the change mask names (kFontChange*, ...)
// taken from the arguments and the rest from the font.
ZR_EXPORT FontIndex TModifyFont(FontIndex font, ConstPStr name, int32 size, int32 style, int32 weight, int32 mask);
ZR_EXPORT FontIndex TDupFont(FontIndex font);
// The font that replaces `font` when the text it styles is changed to
// `change` under the change mask (kFontChange*, as TModifyFont): the
// attributes the mask names come from the change font, the others from
// font. kFontSetUnicode keeps font's own form, Unicode or plain, so that
// the bytes it styles keep their meaning: the mask kTextRunFontMask takes
// the whole change font in font's form. A style toggle (kFontAddStyle |
// kFontToggleStyle) turns each style of the change font off when keep has
// it and on otherwise: callers pass as keep the styles that every font of
// the changed text has, so toggling a style the whole text has turns it
// off, and any other toggle turns it on everywhere.
FontIndex TApplyFontChange(FontIndex font, FontIndex change, int32 mask, int32 keep);

ZR_EXPORT FontIndex TUnicodeVariant(FontIndex font);
ZR_EXPORT FontIndex TPlainVariant(FontIndex font);
ZR_EXPORT FontIndex TSetFontUnicode(FontIndex font, Bool32 unicode);
// The font made to draw text measured in the source rect into the target
// rect; text NULL measures a sample sentence.
ZR_EXPORT FontIndex TScaleFont(FontIndex font, const Rect *source, const Rect *target, const uInt8 *text, int32 length);

// Queries. Outputs may be NULL. TGetFontInfo answers 1 for a good font; a
// bad one gives an empty name and 0. The style is the low six bits, plus
// kFontUnicodeRequest for the Unicode variant.
ZR_EXPORT Bool32 TGetFontInfo(FontIndex font, PStr name, int16 *size, int32 *style, int32 *weight);
// 0, or 1 for a bad font.
ZR_EXPORT int32 TGetFontMetrics(FontIndex font, int16 *ascent, int16 *descent, int16 *leading);
// The face name the OS font really has; "*" for a bad font.
ZR_EXPORT void GetRealName(FontIndex font, PStr name);
// The differences (kFontDiff*) the mask asks about; -1 for a bad font.
ZR_EXPORT int32 TFontCompare(FontIndex a, FontIndex b, int32 mask);
// Measures through the OS, whatever the font's cached widths.
ZR_EXPORT void TMeasureTextOS(const uInt8 *bytes, int32 length, FontIndex font, TextSize *size);
// Selects the OS font into the device context and remembers it as the
// current one.
void TSelectOSFont(uintptr_t dc, uInt32 osFont);

// Lists for the font menus. Name and size lists are string lists
// (zr/strings.h); style and weight lists are AZ handles {i32 count, i32
// values}. Each answers its count.
ZR_EXPORT int32 TGetFontList(UHandle list);
ZR_EXPORT int32 TGetFontSizeList(FontIndex font, UHandle list);
ZR_EXPORT int32 TStandardSizeList(UHandle list);
ZR_EXPORT int32 TGetFontStyleList(FontIndex font, UHandle list);
ZR_EXPORT int32 TGetFontWeightList(FontIndex font, UHandle list);
ZR_EXPORT void TEmptyFontList(UHandle list);

// Display names ("App Font", "Sys Font", "Dlg Font") and internal names
// ("0", "1", "2") of the predefined fonts: 0, 1 or 2, else -1 with the
// name copied.
ZR_EXPORT int32 TDiagramFontNameToZR(ConstPStr name, PStr out);
ZR_EXPORT int32 TZRFontNameToDiagram(ConstPStr name, PStr out);

// The flat form of a font; multi-byte fields big-endian. length is the
// name's length + 9.
struct StashedFont {
  uInt8 length;
  uInt8 version;  // kStashedFontVersion
  uInt8 size[2];
  uInt8 style[2];  // the low six style bits, kFontUnicodeVariant
  uInt8 weight[2];
  uInt8 name[245];  // a Pascal string of at most 244 bytes
};
static_assert(__builtin_offsetof(StashedFont, size) == 2 && __builtin_offsetof(StashedFont, weight) == 6 &&
              __builtin_offsetof(StashedFont, name) == 8 && sizeof(StashedFont) == 253);
constexpr uInt8 kStashedFontVersion = 2;
constexpr int32 kStashedFontNameMax = 244;

ZR_EXPORT void TStashFont(FontIndex font, StashedFont *out);
// Reads no byte past the stash's length; a damaged stash (a length that
// leaves no room for its name, or a name longer than kStashedFontNameMax)
// gives the app font with kTextStatusSubstituted.
ZR_EXPORT FontIndex TFontFromStash(const StashedFont *stash);
// The font of the file's 'FREC' resource; 0 with kTextStatusNoResource
// when it cannot be read.
ZR_EXPORT FontIndex TLoadFont(ResRefnum file, int32 id);

// Small queries of the font's character set and OS metrics.
// 1 when the font's character set is ANSI, Greek or Cyrillic.
Bool32 TIsWesternCharset(FontIndex font);
// Selects the font into the context and reads its metrics: 0, 1 for a
// font without a name, else the OS's error.
[[nodiscard]] MgErr TGetFontTextMetrics(FontIndex font, uintptr_t dc, platform::TEXTMETRICA *metrics);
// A new pointer block (DSNewPtr) with the bytes, each tab and NUL a space;
// NULL without memory.
UPtr TXTabsToSpaces(const uInt8 *bytes, int32 length);
// Whether the bytes hold a tab or a NUL, so that TXTabsToSpaces would
// change them; text without any is drawn and measured from its own bytes.
bool TXHasTabsOrNuls(const uInt8 *bytes, int32 length);

// The text kind of the font (always 2) and whether its text is single
// bytes (0 for a double-byte font); a bad font answers for the app font.
void TGetFontTextInfo(FontIndex font, int32 *kind, int32 *singleByte);
// The character-set byte of the font's logical description: 0; 1 when it
// cannot be read or the font is bad.
[[nodiscard]] MgErr TGetFontCharSet(FontIndex font, uInt8 *charSet);
