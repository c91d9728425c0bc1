// The size limit of the decimal-image cache, which the start-up sets to
// the engine's default before any panel draws.
#include "zr/images.h"

namespace {
int32 gDecimalImageCacheSize;
}  // namespace

void ISetDecimalImageCacheSize(int32 entries) { gDecimalImageCacheSize = entries < 0 ? 0 : entries; }

int32 IDecimalImageCacheSize(void) { return gDecimalImageCacheSize; }
