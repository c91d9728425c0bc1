// The font map: one VI's font table turned into font references, one per
// VI font number. It is kept for the file it was built from, so the many
// labels and tables of one VI map their fonts through one build.
#include "zr/font_map.h"

#include "platform/big_endian.h"
#include "ui/fonts/font_table.h"
#include "ui/fonts/stored_font_table.h"
#include "zr/debug.h"
#include "zr/strings.h"

UHandle gFontMapTable = nullptr;
Bool32 gPretendToUseCyrillicScript = 0;

namespace {
constexpr uInt32 kFontTableType = FourCharTag("FTAB");
constexpr int32 kFontTableId = 128;
constexpr int32 kCyrillicScript = 0x0200;
constexpr int32 kStyleInherit = 0x8000;

ResRefnum gFontMapFile = 0;

FontMapEntry *MapEntries(UHandle map) { return reinterpret_cast<FontMapEntry *>(*map); }
int32 MapCount(UHandle map) { return AZGetHandleSize(map) / int32(sizeof(FontMapEntry)); }

// The first given font with the entry's face name, else the app font.
FontIndex InheritBase(ConstPStr name, const FontIndex *fonts, int32 count, int32 *status) {
  uInt8 faceName[256];
  for (int32 i = 0; i < count; ++i)
    if (TGetFontInfo(fonts[i], faceName, nullptr, nullptr, nullptr) && PStrCaseEqual(faceName, name)) return fonts[i];
  *status |= kTextStatusSubstituted;
  return gAppFont;
}

// The font an entry names, with the status codes of making it.
FontIndex MapFont(const StoredFontEntry &stored, const FontIndex *fonts, int32 count, int32 *status) {
  int32 size = stored.size;
  int32 style = stored.style;
  int32 weight = stored.weight;
  if (gPretendToUseCyrillicScript) style = (style & ~kFontScriptBits) | kCyrillicScript;
  if (size == kStoredFontInherit || stored.style < 0 || weight == kStoredFontInherit) {
    const FontIndex base = InheritBase(stored.name, fonts, count, status);
    int16 baseSize = 0;
    int32 baseStyle = 0;
    int32 baseWeight = 0;
    (void)TGetFontInfo(base, nullptr, &baseSize, &baseStyle, &baseWeight);
    if (size == kStoredFontInherit) size = baseSize;
    if (weight == kStoredFontInherit) weight = baseWeight;
    if (stored.style < 0) style = (baseStyle & ~kFontScriptBits) | (style & kFontScriptBits);
  }
  FontIndex font = TNewFont(stored.name, size, style & ~kStyleInherit, weight);
  *status |= gTextStatus;
  if (style & kFontUnicodeVariant) {
    const FontIndex unicode = TUnicodeVariant(font);
    *status |= gTextStatus;
    TDisposeFont(font);
    font = unicode;
  }
  return font;
}
}  // namespace

const FontMapEntry *FontMapEntryAt(int32 fontNumber) {
  if (!gFontMapTable || fontNumber < 0 || fontNumber >= MapCount(gFontMapTable)) return nullptr;
  return &MapEntries(gFontMapTable)[fontNumber];
}

void TReleaseFontMap(void) {
  UHandle map = gFontMapTable;
  // Forgotten first: a font whose last reference goes releases the map.
  gFontMapTable = nullptr;
  gFontMapFile = 0;
  if (!map) return;
  for (int32 i = 0; i < MapCount(map); ++i)
    if (MapEntries(map)[i].font >= 0) TDisposeFont(MapEntries(map)[i].font);
  AZDisposeHandle(map);
}

MgErr TLoadFontMap(ResRefnum file, UHandle data, const FontIndex *fonts, int32 count) {
  if (gFontMapTable && gFontMapFile == file) return kErrNone;
  StoredFontTable table{};
  if (!data || OpenStoredFontTable(*data, AZGetHandleSize(data), &table)) return kErrBadData;
  TReleaseFontMap();
  if (!table.current) DPrintf("Mutating old font table");
  const bool scriptsHonoured = table.current && table.version == 1;

  const int32 mapped = table.total - table.leading;
  UHandle map = AZNewHClr(size_t(mapped) * sizeof(FontMapEntry));
  if (!map) return kErrMemFull;
  int32 status = 0;
  for (int32 j = 0; j < mapped; ++j) {
    // The table's bytes may move while fonts are made: re-read each entry.
    StoredFontTable now = table;
    now.bytes = *data;
    const StoredFontEntry stored = StoredFontEntryAt(now, table.leading + j);
    FontMapEntry entry{-1, 0};
    if (stored.used) {
      entry.font = MapFont(stored, fonts, count, &status);
      if (scriptsHonoured && (stored.style & kFontScriptBits)) entry.flags = kFontMapScript;
      if (!table.current || !FontMeasuresAsSaved(entry.font, stored)) status |= kTextStatusMetricsDiffer;
    }
    MapEntries(map)[j] = entry;
  }
  gFontMapTable = map;
  gFontMapFile = file;
  gTextStatus = status;
  return kErrNone;
}

FontIndex TLoadFontReference(ResRefnum file, int32 fontNumber) {
  UHandle data = nullptr;
  if (RGet(file, kFontTableType, kFontTableId, &data) != kErrNone || !data) return FontAddRef(gAppFont);
  const FontIndex predefined[] = {gAppFont, gSystemFont, gDialogFont};
  const MgErr err = TLoadFontMap(file, data, predefined, 3);
  const FontMapEntry *entry = err ? nullptr : FontMapEntryAt(fontNumber);
  if (!entry || !FontIsLive(entry->font)) {
    DPrintf("Error in TLoadFontReference !!!!! %ld", long(fontNumber));
    return FontAddRef(gAppFont);
  }
  if (entry->flags & kFontMapScript) gTextStatus |= kTextStatusScriptFont;
  return FontAddRef(entry->font);
}
