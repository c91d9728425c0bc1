// Flag bit 0 of the VI server's object types: set for the types that name
// panel objects which object references may address. Of the types the
// object-type table lists (1 to 73, 45 missing), the application, VI and
// the non-panel types 52, 54, 56, 65 and 69 have it clear.
#include "zr/server.h"

int32 ZRObjTypeFlag(uInt16 objectType) {
  if (objectType < 3 || objectType > 73) return 0;
  switch (objectType) {
    case 45: case 52: case 54: case 56: case 65: case 69: return 0;
    default: return 1;
  }
}

int32 ZRObjTypeKnown(uInt16 objectType) { return objectType >= 1 && objectType <= 73 && objectType != 45; }
