// Giving fonts back. An entry whose last reference goes stays lazy: its
// name and OS font are kept, so that the next request for the same font
// (menus and pictures make and release the same fonts over and over) costs
// no new OS font. Transient fonts go at once. When the referenced entries
// all lie within fewer blocks of 8 than the table holds, the lazy entries
// of the blocks past them are killed and the table shrinks.
#include "platform/fonts.h"
#include "ui/fonts/font_table.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/font_map.h"

namespace {
const char *PredefinedLabel(FontIndex font) {
  if (font == gAppFont) return "APP";
  if (font == gSystemFont) return "SYSTEM";
  if (font == gDialogFont) return "DIALOG";
  return nullptr;
}

void TrimTable() {
  const int32 count = FontTableCount();
  int32 last = -1;
  for (int32 i = 0; i < count; ++i)
    if (FontEntryAt(i)->refCount != 0) last = i;
  const int32 blocks = (last + kFontTableBlock) / kFontTableBlock;  // whole blocks up to the last one in use
  const int32 kept = blocks < 1 ? kFontTableBlock : blocks * kFontTableBlock;
  if (count <= kFontTableBlock || count - kept < kFontTableBlock) return;
  for (int32 i = kept; i < count; ++i)
    if (FontEntryAt(i)->name) TKillLazyFont(i);
  FontTableShrink(kept);
}
}  // namespace

void TKillLazyFont(FontIndex font) {
  FontEntry *entry = FontEntryAt(font);
  if (!entry || !entry->name) return;
  if (entry->refCount != 0) DPrintf("Trying to kill font that's not lazy");
  // The contexts it may be selected in let the font go first: a selected
  // font cannot be deleted.
  const auto stock = uInt32(platform::GetStockObject(platform::ANSI_VAR_FONT));
  if (gCurrentOSFont == entry->osFont) {
    (void)platform::SelectObject(platform::HDC(gCurrentOSFontDC), stock);
    gCurrentOSFont = stock;
  }
  if (gPort.hdc && platform::GetCurrentObject(platform::HDC(gPort.hdc), platform::OBJ_FONT) == entry->osFont)
    (void)platform::SelectObject(platform::HDC(gPort.hdc), stock);
  if (!(entry->style & kFontStockObject) && !platform::DeleteObject(entry->osFont))
    DPrintf("font %ld: its OS font could not be deleted", long(font));
  AZDisposeHandle(entry->name);
  *entry = FontEntry{};
}

void TDisposeFont(FontIndex font) {
  FontEntry *entry = FontEntryAt(font);
  if (!FontIsLive(font)) {
    DPrintf("Trying to dispose of an invalid font %ld ###### gFcnt %ld", long(font), long(FontTableCount()));
    gTextStatus = kTextStatusBadFont;
    return;
  }
  if (entry->refCount == 1) {
    if (const char *label = PredefinedLabel(font)) {
      DPrintf("Trying to completely dispose of %s font ######", label);
      gTextStatus = kTextStatusNoResource;
      entry->refCount = 2;
    }
  }
  if (--entry->refCount != 0) return;
  if (entry->style & kFontTransient) TKillLazyFont(font);
  TrimTable();
  // The VI font map never holds an index that may now be reused.
  TReleaseFontMap();
}
