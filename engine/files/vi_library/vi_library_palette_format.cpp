// The palette lists of a library: 'PLM2' {i16 columns, i16 items, items}
// with items {i16 entry id, u8 flags, u8 kind, i32 tag, Pascal string, pad
// to even}, and 'CPST' {u32 count, Pascal strings}, the file names of the
// items in palette order. Both are big-endian.
#include <cstring>

#include "platform/big_endian.h"
#include "zr/bin_data.h"
#include "zr/memory.h"
#include "zr/vi_library.h"

MgErr PaletteHeader(const uInt8 *palette, int32 size, int16 *columns, int16 *items) {
  *columns = 0;
  *items = 0;
  if (!palette || size < kPaletteHeaderSize) return kErrBadData;
  *columns = int16(kBigEndianizer.Get16(palette));
  *items = int16(kBigEndianizer.Get16(palette + 2));
  return kErrNone;
}

MgErr PaletteItemAt(const uInt8 *palette, int32 size, int32 offset, PaletteItem *item, int32 *next) {
  // The fixed part and the name's length byte must lie inside, then the
  // whole padded item.
  if (!palette || offset < kPaletteHeaderSize || offset > size - 9) return kErrBadData;
  const uInt8 *at = palette + offset;
  const int32 extent = PaletteItemSize(at[8]);
  if (extent > size - offset) return kErrBadData;
  item->id = int16(kBigEndianizer.Get16(at));
  item->flags = at[2];
  item->kind = at[3];
  item->tag = int32(platform::LoadBig32(at + 4));
  std::memcpy(item->name, at + 8, 1 + at[8]);
  *next = offset + extent;
  return kErrNone;
}

MgErr LibRepairNameListCount(UHandle list, bool *changed) {
  *changed = false;
  if (!list) return kErrArg;
  const int32 size = AZGetHandleSize(list);
  if (size < 4) return kErrBadData;
  const uInt8 *bytes = *list;
  uInt32 found = 0;
  for (int32 at = 4; at < size; at += 1 + bytes[at]) {
    if (bytes[at] >= size - at) return kErrBadData;
    ++found;
  }
  if (platform::LoadBig32(bytes) != found) {
    platform::StoreBig32(*list, found);
    *changed = true;
  }
  return kErrNone;
}
