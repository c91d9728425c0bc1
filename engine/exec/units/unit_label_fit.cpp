// The text of a unit label as the unit code reads it: no unit text is
// longer than a Pascal string, so a longer label is replaced by the text
// the engine's resources give for it.
#include <cstring>

#include "zr/app.h"
#include "zr/resources.h"
#include "zr/units.h"

namespace {
constexpr int32 kUnitTextList = 11190;
}

Bool32 UnitLabelFitText(const uInt8 *text, int32 length, PStr out) {
  if (length >= 0 && length <= 255) {
    out[0] = uInt8(length);
    if (length) std::memcpy(out + 1, text, size_t(length));
    return false;
  }
  const ResRefnum chain = EngineResChain();
  if (!chain || RGetIndString(chain, out, kUnitTextList, 1) != kErrNone) out[0] = 0;
  return true;
}
