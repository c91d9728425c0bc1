// The least form of VI font tables, which the window system's fonts replace.
// Loading a VI's font table ('FTAB' 128 of its file), as far as this
// engine keeps fonts: the stored table stays with the file, where
// TLoadFontReference reads it, and no font ever needs a substitute.
#include "zr/text_record.h"

MgErr LoadFontTable(ResRefnum file, Bool32 *substituted) {
  *substituted = 0;
  UHandle table = nullptr;
  return RGet(file, FourCharTag("FTAB"), 128, &table);
}
