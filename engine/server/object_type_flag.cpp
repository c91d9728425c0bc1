// The VI server's object types: flag bit 0 is set for the types that name
// panel objects which object references may address. Of the types the
// object-type table lists (1 to 73, 45 missing), the application, VI and
// the non-panel types 52, 54, 56, 65 and 69 have it clear. Each listed type
// has an entry that keeps the image refnum controls show for it.
#include "zr/server.h"

namespace {
constexpr int32 kLastObjType = 73;
}  // namespace

int32 ZRObjTypeFlag(uInt16 objectType) {
  if (objectType < 3 || objectType > kLastObjType) return 0;
  switch (objectType) {
    case 45: case 52: case 54: case 56: case 65: case 69: return 0;
    default: return 1;
  }
}

int32 ZRObjTypeKnown(uInt16 objectType) { return objectType >= 1 && objectType <= kLastObjType && objectType != 45; }

ZRObjTypeEntry *ZRObjTypeLookup(uInt16 objectType) {
  static ZRObjTypeEntry table[kLastObjType + 1];
  if (!ZRObjTypeKnown(objectType)) return nullptr;
  ZRObjTypeEntry *entry = &table[objectType];
  entry->type = objectType;
  entry->flags = uInt16(ZRObjTypeFlag(objectType));
  return entry;
}

ImageID ZRObjTypeImage(ZRObjTypeEntry *entry) {
  // The class icons the images are made from are not part of the engine
  // yet: an entry keeps the image it was given and makes none of its own.
  return entry ? entry->image : 0;
}
