// Loading a VI's font table while one of its heaps loads: the font map is
// rebuilt from the file's table and the VI's saved predefined fonts are
// compared with the engine's current ones; a difference asks the loader to
// measure the VI's text again.
#include "zr/font_map.h"

MgErr LoadFontTable(ResRefnum file, Bool32 *substituted) {
  *substituted = 0;
  const FontIndex current[] = {gAppFont, gSystemFont, gDialogFont};
  const MgErr err = TCheckVIFonts(file, current, 3);
  // A VI that stored fewer predefined fonts than the engine has loads all
  // the same; only its text is measured again.
  if (err == kErrArg) {
    *substituted = 1;
    return kErrNone;
  }
  if (err) return err;
  *substituted = (gTextStatus & (kTextStatusSubstituted | kTextStatusPredefinedDiffer | kTextStatusMetricsDiffer)) != 0;
  return kErrNone;
}
