// Opening a stored font table: the checks that let its entries be read
// without further bounds checks.
#include "ui/fonts/stored_font_table.h"

#include "platform/big_endian.h"
#include "zr/errors.h"

namespace {
// Decodes a big-endian font table in place. Opening reads the header and checks entries and names
// against the byte count; lookups then decode one entry at a time and check nothing. No bytes are
// copied, so an entry's name stays valid only while the table's bytes stay put.
constexpr int32 kHeaderSize = 8;
constexpr int32 kCurrentEntrySize = 16;
constexpr int32 kOldEntrySize = 12;
constexpr uInt32 kCurrentLayoutBit = 0x10000;

int32 EntrySize(const StoredFontTable &table) { return table.current ? kCurrentEntrySize : kOldEntrySize; }
const uInt8 *EntryBytes(const StoredFontTable &table, int32 index) {
  return table.bytes + kHeaderSize + index * EntrySize(table);
}
int32 Signed16(const uInt8 *at) { return int16(platform::LoadBig16(at)); }
}  // namespace

MgErr OpenStoredFontTable(const uInt8 *bytes, int32 size, StoredFontTable *table) {
  if (!bytes || size < kHeaderSize) return kErrBadData;
  const uInt32 header = platform::LoadBig32(bytes);
  table->bytes = bytes;
  table->size = size;
  table->version = int32(header & 0xFF);
  table->current = header & kCurrentLayoutBit;
  table->leading = platform::LoadBig16(bytes + 4);
  table->total = platform::LoadBig16(bytes + 6);
  if (table->leading > table->total) return kErrBadData;
  // Needs current set above, as it picks the divisor: 36 bytes after the header hold 2 current
  // entries or 3 old ones.
  if (table->total > (size - kHeaderSize) / EntrySize(*table)) return kErrBadData;
  for (int32 i = 0; i < table->total; ++i) {
    const uInt32 nameAt = platform::LoadBig32(EntryBytes(*table, i));
    if (nameAt == 0) continue;
    // The offset test comes first so that the length byte is read inside the table and the
    // subtraction can't wrap. With size 100 and a name at 90, the length may be at most 9.
    if (nameAt >= uInt32(size) || bytes[nameAt] >= uInt32(size) - nameAt) return kErrBadData;
  }
  return kErrNone;
}

StoredFontEntry StoredFontEntryAt(const StoredFontTable &table, int32 index) {
  const uInt8 *at = EntryBytes(table, index);
  const uInt32 nameAt = platform::LoadBig32(at);
  // Zeroed first, so an old-layout entry reports 0 for the three measures it lacks.
  StoredFontEntry entry{};
  entry.used = nameAt != 0;
  entry.name = entry.used ? table.bytes + nameAt : nullptr;
  entry.size = Signed16(at + 4);
  entry.style = Signed16(at + 6);
  entry.weight = Signed16(at + 8);
  if (table.current) {
    entry.lineHeight = Signed16(at + 10);
    entry.lowerWidth = Signed16(at + 12);
    entry.upperWidth = Signed16(at + 14);
  }
  return entry;
}
