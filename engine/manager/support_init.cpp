// Support start-up and shutdown: the floating-point unit and the powers of
// ten, the local-time lock and the random generator. The shared constants,
// system colours and version texts are not built yet.
#include "zr/fpu.h"
#include "zr/numeric.h"
#include "zr/support.h"
#include "zr/time.h"

MgErr SupportInit(void) {
  FPUReset();
  PowersOfTenInit();
  TimeMgrInit();
  return RandomGenInit();
}

void SupportFini(void) {
  TimeMgrFinish();
  RandomGenFini();
}
