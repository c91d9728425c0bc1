// The fonts of a VI. Text stored in a VI names its fonts by small font
// numbers; the VI's font table, the resource 'FTAB' 128, says which face,
// size, style and weight each number stands for and how the engine's
// predefined fonts looked when the VI was saved. The font map turns one
// VI's table into FontIndex references. Main thread only.
#pragma once

#include "zr/fonts.h"
#include "zr/resources.h"

// One entry of the font map per VI font number.
struct FontMapEntry {
  FontIndex font;  // a reference held by the map, or -1 for an unused number
  int32 flags;     // kFontMapScript
};
enum : int32 { kFontMapScript = 0x01 };

// The map of the file it was built from (an AZ handle of FontMapEntry),
// null when none is loaded.
extern UHandle gFontMapTable;

// Whether every font read from a VI's font table is marked for the
// Cyrillic script (configuration key pretendToUseCyrillicScript).
extern Bool32 gPretendToUseCyrillicScript;

// Builds the font map of the file from its 'FTAB' data (a handle of the
// stored bytes). Entries marked inherit take what they inherit from the
// first of the given fonts with the same face name, else from the app
// font. The map of the same file is kept as it is. 0; 74 for a malformed
// table (the loaded map unchanged); 2 without memory. gTextStatus gathers
// the status codes of the fonts made and kTextStatusMetricsDiffer when a
// font measures otherwise than when it was saved.
[[nodiscard]] MgErr TLoadFontMap(ResRefnum file, UHandle table, const FontIndex *fonts, int32 count);
// Drops every reference of the map and frees it.
void TReleaseFontMap(void);
// The map's entry of a VI font number; null outside the map.
const FontMapEntry *FontMapEntryAt(int32 fontNumber);

// A new reference to the font the file's font table gives the VI font
// number; the app font when the file has no font table, and (logged) when
// the table is malformed or the number is not mapped.
FontIndex TLoadFontReference(ResRefnum file, int32 fontNumber);

// Checks, while a VI is loaded, whether its saved predefined fonts still
// match the given current ones: rebuilds the font map, and leaves
// kTextStatusPredefinedDiffer in gTextStatus when the fonts differ and
// kTextStatusMetricsDiffer when they measure differently. 0; the resource
// manager's error when the file has no font table; 74 for a malformed
// one; 1 when the VI stored fewer fonts than given.
[[nodiscard]] MgErr TCheckVIFonts(ResRefnum file, const FontIndex *fonts, int32 count);

// The widths of the two sample texts a font table records for each font.
void TMeasureFontSamples(FontIndex font, int32 *lowerWidth, int32 *upperWidth);

// Loads the VI font table of a file whose heap is being loaded: the font
// map is rebuilt and *substituted tells whether the VI's saved predefined
// fonts differ from the current ones or measure otherwise (also when it
// saved fewer of them), so that its text must be measured again. 0; the
// resource manager's error when the file has no font table (15 when it is
// missing); 74 for a malformed table.
[[nodiscard]] MgErr LoadFontTable(ResRefnum file, Bool32 *substituted);
