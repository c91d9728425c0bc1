#include "tests/support/engine_setup.h"

#include "zr/memory.h"
#include "zr/thread.h"

void EnsureManagerCore() {
  if (!MemZonesUp()) MemInit();
  ThInit();
}
