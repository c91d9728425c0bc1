#include "tests/support/engine_setup.h"

#include <gtest/gtest.h>

#include "zr/memory.h"
#include "zr/thread.h"

void EnsureManagerCore() {
  ASSERT_TRUE(MemZonesUp() || MemInit() == kErrNone);
  ThInit();
}
