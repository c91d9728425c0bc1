// Support start-up and shutdown.
#include <clocale>

#include "zr/fpu.h"
#include "zr/numeric.h"
#include "zr/support.h"
#include "zr/time.h"

MgErr SupportInit(void) {
  MakeProcessUniqueNumber();
  // Numbers and times of the C library follow the user's locale; the
  // engine's own number texts never go through it.
  setlocale(LC_NUMERIC, "");
  setlocale(LC_TIME, "");
  FPUReset();
  PowersOfTenInit();
  if (MgErr err = TimeMgrInit()) return err;
  MgErr err = SharedConstantsInit();
  if (err != kErrNone) return err;
  err = ReadDecimalPointSetting();
  if (err != kErrNone) return err;
  return RandomGenInit();
}

void SupportFini(void) {
  TimeMgrFinish();
  RandomGenFini();
  SharedConstantsFini();
}
