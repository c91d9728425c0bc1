/*
 * Starts memory before threads and pins the test fonts before TXInitFonts; memory zones that are
 * already up are not initialised again.
 */
#include "tests/support/engine_setup.h"

#include <gtest/gtest.h>

#include "tests/support/test_fonts.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/thread.h"

void EnsureManagerCore() {
  ASSERT_TRUE(MemZonesUp() || MemInit() == kErrNone);
  ThInit();
}

void EnsureFontManager() {
  EnsureManagerCore();
  ASSERT_TRUE(zrtest::PinTestFonts());
  ASSERT_EQ(TXInitFonts(), kErrNone);  // nothing when the table exists
}
