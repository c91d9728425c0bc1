// The engine's memory purge. The 3-D renderer's cache goes first: its
// renderings are remade on the next draw.
#include "draw/render/render.h"
#include "zr/app.h"

int32 ZRPurgeMemory(void) {
  int32 freed = 0;
  freed += RMPurgeCache();
  return freed;
}
