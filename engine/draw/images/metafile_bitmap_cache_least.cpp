// Least form of the cache of metafiles rendered into bitmaps until the
// drawing of metafiles is built: the cache's handle lives from start-up to
// shutdown, and no rendering is ever stored in it, so none is discarded.
#include "draw/images/image_manager_steps.h"
#include "zr/memory.h"

namespace {
UHandle gMetaBitmaps;
}  // namespace

void IInitMetaBitmapCache(void) {
  IDisposeMetaBitmapCache();
  gMetaBitmaps = AZNewHClr(0);
}

void IDisposeMetaBitmapCache(void) {
  if (gMetaBitmaps) AZDisposeHandle(gMetaBitmaps);
  gMetaBitmaps = nullptr;
}

void IFreeMetaBitmapsOf(uintptr_t) {}
