// Copying measurement values between flavours.
#include "zr/data_copy.h"

// Copies a measurement value only between types of equal flavour, after names are skipped, using
// the descriptor 6 bytes into the source's own.
MgErr CopyConvertMeasureData(const void *source, void *destination, const TypeDesc *sourceTd,
                             const TypeDesc *destinationTd, int32 flags) {
  sourceTd = TDPSkipNames(sourceTd);
  destinationTd = TDPSkipNames(destinationTd);
  if (TDMeasureFlavour(sourceTd) != TDMeasureFlavour(destinationTd)) return kErrNotSupported;
  return CopyDataFlags(sourceTd + 6, source, destination, flags);
}
