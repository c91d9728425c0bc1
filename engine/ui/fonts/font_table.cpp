// The font table: an AZ handle of entries with the count in use beside it.
// It starts with room for one block of 8 entries, grows by a block when an
// entry is appended to a full table, and shrinks by whole blocks when the
// entries at its end are no longer referenced (font_release.cpp).
#include "ui/fonts/font_table.h"

#include <cstring>

#include "zr/debug.h"
#include "zr/strings.h"

int32 gTextStatus = 0;
FontIndex gAppFont = -1;
FontIndex gSystemFont = -1;
FontIndex gDialogFont = -1;

namespace {
UHandle gTable;
int32 gCount;

MgErr SetRoom(int32 entries) { return AZSetHandleSize(gTable, entries * int32(sizeof(FontEntry))); }
}  // namespace

bool FontTableExists() { return gTable != nullptr; }
int32 FontTableCount() { return gCount; }

FontEntry *FontEntryAt(FontIndex font) {
  if (!gTable || font < 0 || font >= gCount) return nullptr;
  return reinterpret_cast<FontEntry *>(*gTable) + font;
}

MgErr FontTableCreate() {
  gTable = AZNewHClr(kFontTableBlock * sizeof(FontEntry));
  gCount = 0;
  return gTable ? kErrNone : kErrMemFull;
}

void FontTableFree() {
  if (gTable) AZDisposeHandle(gTable);
  gTable = nullptr;
  gCount = 0;
}

FontIndex FontTableAppend() {
  if (!gTable) return -1;
  if (gCount > 0 && gCount % kFontTableBlock == 0 && SetRoom(gCount + kFontTableBlock) != kErrNone) return -1;
  memset(reinterpret_cast<FontEntry *>(*gTable) + gCount, 0, sizeof(FontEntry));
  return gCount++;
}

void FontTableShrink(int32 count) {
  if (!gTable || count >= gCount) return;
  gCount = count;
  const int32 blocks = count == 0 ? 1 : (count + kFontTableBlock - 1) / kFontTableBlock;
  (void)SetRoom(blocks * kFontTableBlock);  // shrinking a handle cannot fail
}

bool FontIsLive(FontIndex font) {
  const FontEntry *entry = FontEntryAt(font);
  return entry && entry->name && entry->refCount >= 1;
}

FontIndex FontOrAppFont(FontIndex font) {
  if (FontIsLive(font)) return font;
  if (!gTable) DAbort("No font table!");
  gTextStatus = kTextStatusBadFont;
  return gAppFont;
}

ConstPStr FontEntryName(const FontEntry &entry) { return *entry.name; }

const uInt8 *FontEntryWidths(const FontEntry &entry) { return *entry.name + 1 + (*entry.name)[0]; }

FontIndex FontAddRef(FontIndex font) {
  if (FontEntry *entry = FontEntryAt(font)) ++entry->refCount;
  return font;
}

int32 FontPredefinedKind(ConstPStr name) {
  if (!name || name[0] != 1 || name[1] < '0' || name[1] > '2') return -1;
  return name[1] - '0';
}
