// The engine's uniform random numbers: Wichmann and Hill's generator
// (algorithm AS 183), three small multiplicative congruential generators
// whose scaled sum, taken modulo 1, has a period of about 7e12.
#include <cmath>

#include "zr/debug.h"
#include "zr/numeric.h"
#include "zr/thread.h"
#include "zr/time.h"

namespace {

struct Seeds {
  int32 x, y, z;
};

Seeds gSeeds = {1234, (1234 * 8191) & 0x3FFF, (((1234 * 8191) & 0x3FFF) * 8191) & 0x3FFF};
ThMutex *gRandomLock = nullptr;

}  // namespace

void RandomGenSeed(uInt32 milliseconds) {
  int32 s = int32(milliseconds & 0x3FFF);
  if (s == 0) s = 1234;
  ThMutexLock hold(gRandomLock);
  gSeeds.x = s;
  gSeeds.y = (gSeeds.x * 8191) & 0x3FFF;
  gSeeds.z = (gSeeds.y * 8191) & 0x3FFF;
}

MgErr RandomGenInit(void) {
  RandomGenSeed(MilliSecs());
  return ThMutexCreate(&gRandomLock, "RandomGen");
}

void RandomGenFini(void) {
  ThMutexDestroy(gRandomLock);
  gRandomLock = nullptr;
}

void RandomGen(double *out) {
  Seeds s;
  {
    ThMutexLock hold(gRandomLock);
    gSeeds.x = (171 * gSeeds.x) % 30269;
    gSeeds.y = (172 * gSeeds.y) % 30307;
    gSeeds.z = (170 * gSeeds.z) % 30323;
    s = gSeeds;
  }
  // Each step rounds to double, as the generator is defined.
  double r = s.x * (1.0 / 30269);
  r += s.y * (1.0 / 30307);
  r += s.z * (1.0 / 30323);
  r -= floor(r);
  if (r < 0) DAbort("RandomGen: negative result %d", int32(r));
  *out = r;
}
