// The font table inside the font manager: its entries, the state every
// font file shares, and the helpers that reach the OS fonts.
#pragma once

#include "zr/fonts.h"
#include "zr/memory.h"

// Flags of an entry.
enum : uInt16 {
  kFontFlagNotWestern = 0x0001,  // no width table; text steps as the system's code page
  kFontFlagUnicode = 0x0002,
  kFontFlagWidthTable = 0x0004,  // 256 widths follow the name in its handle
  kFontFlagHexAsSpace = 0x0008,  // '0'-'9' and 'A'-'F' are as wide as the space
  kFontFlagWidthsUnmeasured = 0x0010,  // fixed width, hex-as-space and width table not yet measured
  kFontFlagScalable = 0x0800,
};

// One entry. A free slot has no name; a live one references; a lazy one
// (name, no references) keeps its OS font for a later request.
struct FontEntry {
  UHandle name;  // AZ handle: Pascal name, then the width table (kFontFlagWidthTable)
  int32 refCount;
  uInt32 osFont;
  int16 size;
  uInt16 style;
  int16 weight;
  int16 ascent;
  int16 descent;
  int16 leading;
  int16 fixedWidth;  // the one width of every byte of a fixed-pitch font, else 0 (once measured)
  uInt16 flags;
  float hScale;  // target over source width of a scaled font, else 0
  uInt32 sourceOSFont;
  int32 ascentOffset;  // scaled ascent less the OS ascent
};

// The table: one relocatable AZ handle, so an entry pointer is good only
// until the next call that may add an entry.
constexpr int32 kFontTableBlock = 8;
bool FontTableExists();
int32 FontTableCount();
FontEntry *FontEntryAt(FontIndex font);  // NULL outside [0, count)
[[nodiscard]] MgErr FontTableCreate();
void FontTableFree();
// A new free slot at the end (growing by a block when full); -1 without
// memory.
FontIndex FontTableAppend();
// Cuts the table to count entries, freeing whole blocks of the handle.
void FontTableShrink(int32 count);

// True for an entry with a name and references.
bool FontIsLive(FontIndex font);
// The font, or the app font (with kTextStatusBadFont) for a bad one.
FontIndex FontOrAppFont(FontIndex font);
// The entry's Pascal name and, when kFontFlagWidthTable, its 256 widths.
ConstPStr FontEntryName(const FontEntry &entry);
const uInt8 *FontEntryWidths(const FontEntry &entry);
// One more reference on a live font; answers it.
FontIndex FontAddRef(FontIndex font);

// Internal names of the predefined fonts ("0", "1", "2"): which one the
// name is, or -1.
int32 FontPredefinedKind(ConstPStr name);

// The average character width TNewFont asks the OS for: 0 (the face's
// own) except while TScaleFont tries its candidates.
extern int32 gFontWidthOverride;

// How much narrower than its goal a scaled font's text must come out: the
// settings TTFontSmallerMultiplier and BitmapFontSmallerMultiplier.
extern float gTTFontSmallerMultiplier;
extern float gBitmapFontSmallerMultiplier;

// The OS font the manager selected last and the context it went into: a
// font is let go from there before it is deleted.
extern uInt32 gCurrentOSFont;
extern uintptr_t gCurrentOSFontDC;

// A device context for measuring: the root window's when it has one, else
// a memory context; given back when the holder goes.
class FontMeasureDC {
 public:
  FontMeasureDC();
  ~FontMeasureDC();
  FontMeasureDC(const FontMeasureDC &) = delete;
  FontMeasureDC &operator=(const FontMeasureDC &) = delete;
  uintptr_t dc() const { return dc_; }

 private:
  uInt32 window_;
  uintptr_t dc_;
  bool memory_;
};

// Reads the OS metrics of the entry's OS font into the entry, keeping
// ascent + descent + leading at least 3; false when they cannot be read.
bool FontReadMetrics(FontEntry *entry, uintptr_t dc, platform::TEXTMETRICA *metrics);
// Recomputes the flags of a live or new entry and drops its fixed width
// and width table; those are measured again on their first need
// (FontMeasureWidths), as measuring every byte of a font costs far more
// than making it.
void TCalcFontWidths(FontIndex font);
// Measures the fixed width, kFontFlagHexAsSpace and the width table of an
// entry that TCalcFontWidths left unmeasured; nothing for any other. Every
// reader of those three calls it first.
void FontMeasureWidths(FontIndex font);
// Frees a lazy (or transient) entry's OS font and name.
void TKillLazyFont(FontIndex font);
// Width in pixels of the bytes in the font selected into the context:
// bytes of its code page, or UTF-16 units when unicode; 0 on failure.
int32 FontPlainExtent(uintptr_t dc, const uInt8 *bytes, int32 length, bool unicode);
// Width in pixels of the bytes drawn in the entry's font on the context;
// see the scaled-font spacing in font_os_measure.cpp.
int32 TXTextExtentOS(uintptr_t dc, const uInt8 *bytes, int32 length, FontIndex font, Bool32 keepSpacing);

// Weights between the engine's scale (-1000..1000) and the OS's (100..900).
int32 FontWeightToOS(int32 weight);
int32 FontWeightFromOS(int32 osWeight);
