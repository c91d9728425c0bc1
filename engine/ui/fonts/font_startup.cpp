// Start and end of the font manager.
//
// Each predefined font is first made from the desktop's font of its kind
// (TNewFont of "0", "1" or "2" at size 0). When the user's configuration
// names another font for it, that entry takes over the internal name, so
// later requests for the predefined name find it, and the desktop's entry
// goes by its face name instead. Four fonts derived from the app font are
// held for the whole run so that the menus and dialogs that ask for them
// always find them.
#include <cstring>

#include "platform/fonts.h"
#include "ui/fonts/font_menus.h"
#include "ui/fonts/font_table.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/font_map.h"
#include "zr/strings.h"

namespace {
constexpr int32 kSmallFontsSize = 10;
const char *const kPredefinedKeys[] = {"appFont", "systemFont", "dialogFont"};
FontIndex *const kPredefinedFonts[] = {&gAppFont, &gSystemFont, &gDialogFont};

// The bold app font, the italic app font, "Courier New" and "Small Fonts".
FontIndex gHeldFonts[4] = {-1, -1, -1, -1};

bool Rename(FontIndex font, ConstPStr name) {
  FontEntry *entry = FontEntryAt(font);
  UHandle handle = AZNewHandle(size_t(name[0]) + 1);
  if (!handle) return false;
  memcpy(*handle, name, size_t(name[0]) + 1);
  AZDisposeHandle(entry->name);
  entry->name = handle;
  entry->flags = uInt16(entry->flags & ~kFontFlagWidthTable);
  TCalcFontWidths(font);
  return true;
}

// The predefined font of the kind: the configured one when it differs
// from the desktop's.
FontIndex MakePredefined(int32 kind) {
  const uInt8 internal[] = {1, uInt8('0' + kind)};
  const FontIndex desktop = TNewFont(internal, 0, 0, 0);
  FontIndex configured = -1;
  if (CfgGetDefaultC(kCfgFont, kPredefinedKeys[kind], &configured) != kErrNone || configured == desktop)
    return configured == desktop ? desktop : FontAddRef(desktop);
  // A predefined font named for another kind is shared, never renamed.
  if (FontPredefinedKind(FontEntryName(*FontEntryAt(configured))) >= 0) {
    TDisposeFont(desktop);
    return configured;
  }
  uInt8 face[256];
  GetRealName(desktop, face);
  if (!Rename(configured, internal) || !Rename(desktop, face)) DPrintf("no memory to rename a predefined font");
  TDisposeFont(desktop);
  return configured;
}

void ReadMultiplier(const char *key, float *value) {
  float read = 0;
  if (CfgGetDefaultC(kCfgReal, key, &read) == kErrNone) *value = read;
}
}  // namespace

MgErr TXInitFonts(void) {
  if (FontTableExists()) return kErrNone;
  gCurrentOSFont = uInt32(platform::GetStockObject(platform::ANSI_VAR_FONT));
  gCurrentOSFontDC = 0;
  ReadMultiplier("TTFontSmallerMultiplier", &gTTFontSmallerMultiplier);
  ReadMultiplier("BitmapFontSmallerMultiplier", &gBitmapFontSmallerMultiplier);
  gPretendToUseCyrillicScript = 0;
  (void)CfgGetDefaultC(kCfgBool, "pretendToUseCyrillicScript", &gPretendToUseCyrillicScript);
  gAllowSetUnicodeStyle = 0;
  (void)CfgGetDefaultC(kCfgBool, "allowSetUnicodeStyle", &gAllowSetUnicodeStyle);
  if (MgErr err = FontTableCreate()) return err;
  for (int32 kind = 0; kind < 3; ++kind) *kPredefinedFonts[kind] = MakePredefined(kind);

  const uInt8 courier[] =
      "\x0B"
      "Courier New";
  const uInt8 smallFonts[] =
      "\x0B"
      "Small Fonts";
  gHeldFonts[0] = TModifyFont(gAppFont, nullptr, 0, 0, kFontWeightBold, kFontSetWeight);
  gHeldFonts[1] = TModifyFont(gAppFont, nullptr, 0, kFontItalic, 0, kFontAddStyle);
  gHeldFonts[2] = TNewFont(courier, FontEntryAt(gAppFont)->size, 0, 0);
  gHeldFonts[3] = TNewFont(smallFonts, kSmallFontsSize, 0, 0);
  for (FontIndex i = 0; i < FontTableCount(); ++i)
    if (FontEntryAt(i)->name && FontEntryAt(i)->refCount == 0) TKillLazyFont(i);
  return kErrNone;
}

void TXFinishFonts(void) {
  if (!FontTableExists()) return;
  TReleaseFontMap();
  TDisposeFont(gHeldFonts[0]);
  for (FontIndex i = 0; i < FontTableCount(); ++i) {
    FontEntry *entry = FontEntryAt(i);
    if (entry->name) {
      entry->refCount = 0;
      TKillLazyFont(i);
    } else if (entry->refCount != 0) {
      DPrintf("TXFinishFonts: %ld refcnt should be 0 (%ld)", long(i), long(entry->refCount));
    }
  }
  FontTableFree();
  for (FontIndex *font : kPredefinedFonts) *font = -1;
  for (FontIndex &font : gHeldFonts) font = -1;
}
