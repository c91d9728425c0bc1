// Start-up and shutdown of the memory zones.
#include "manager/memory/memory_zone.h"
#include "platform/memory/pool.h"
#include "zr/debug.h"
#include "zr/editor.h"

using namespace memzone;

namespace {
bool gZonesUp = false;
}  // namespace

// The pool (mimalloc, or the C library in the sanitizer build) is shared
// by both zones and gets its settings first. The zones start without
// a lock: until the locks exist there is only the starting thread, and
// acquiring a NULL lock does nothing.
MgErr MemInit(void) {
  if (gZonesUp) return kErrNone;  // the zones live until MemFinish
  gMemChecking = false;
  platform::PoolStart();
  gAZ = ZoneCreate(kAZHeaderSize, 3);
  gDS = ZoneCreate(kDSHeaderSize, 1);
  if (!gAZ || !gDS) return kErrMemFull;
  gZonesUp = true;
  AppAZPermAlloc(1);
  if (MgErr err = ThMutexCreate(&gZoneLock, nullptr)) return err;
  return MemFullStart();
}

// Every handle still allocated is logged and freed; the zones never shrink
// before this, so this is also where their master-pointer blocks go.
void MemFinish(void) {
  int32 azHandles = 0, azBytes = 0, dsHandles = 0, dsBytes = 0;
  ZoneDestroy(gAZ, &azHandles, &azBytes);
  gAZ = nullptr;
  ZoneDestroy(gDS, &dsHandles, &dsBytes);
  gDS = nullptr;
  gZonesUp = false;
  DPrintf("Recovered %ld AZ Hdls for %ld bytes.", long(azHandles), long(azBytes));
  DPrintf("Recovered %ld DS Hdls for %ld bytes.", long(dsHandles), long(dsBytes));
  ThMutex *zoneLock = gZoneLock;
  gZoneLock = nullptr;
  ThMutexDestroy(zoneLock);
  MemFullFinish();
}

bool MemZonesUp(void) { return gZonesUp; }
