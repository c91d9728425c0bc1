// Reading a VI's stored font table ('FTAB' 128, big-endian): a header
// {u32 version and layout, u16 leading count, u16 total}, then one entry
// per font. The current layout's 16-byte entries are {u32 name offset,
// i16 size, i16 style, i16 weight, i16 line height, i16 lower-case sample
// width, i16 upper-case sample width}; the old layout's 12-byte entries
// stop after the weight. Every offset, count and length is checked when
// the table is opened, so the entries read afterwards lie inside it.
#pragma once

#include "zr/text.h"

struct StoredFontTable {
  const uInt8 *bytes;
  int32 size;
  int32 version;  // the header's low byte
  bool current;   // 16-byte entries
  int32 leading;  // entries holding the predefined fonts as saved
  int32 total;
};

struct StoredFontEntry {
  bool used;          // a name offset of 0 marks an unused entry
  const uInt8 *name;  // a Pascal string inside the table
  int32 size;         // kStoredFontInherit: inherit
  int32 style;        // negative: inherit
  int32 weight;       // kStoredFontInherit: inherit
  int32 lineHeight;   // current layout only
  int32 lowerWidth;
  int32 upperWidth;
};
constexpr int32 kStoredFontInherit = -0x8000;

// Opens the table in the size bytes: 0, or 74 when its header, entries
// or names do not lie inside it.
[[nodiscard]] MgErr OpenStoredFontTable(const uInt8 *bytes, int32 size, StoredFontTable *table);
// Entry index (0 .. total - 1) of an opened table.
StoredFontEntry StoredFontEntryAt(const StoredFontTable &table, int32 index);
// Whether the font's line height and sample widths are those the entry
// saved (current layout).
bool FontMeasuresAsSaved(FontIndex font, const StoredFontEntry &entry);
