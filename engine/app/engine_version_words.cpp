// The engine's version words, read from its resource chain each time
// (the chain may open after start-up), with this engine's own values when
// the chain holds none.
#include "platform/big_endian.h"
#include "zr/app.h"
#include "zr/memory.h"
#include "zr/resources.h"

namespace {
constexpr uInt32 kVersionType = FourCharTag("vers");
constexpr uInt32 kOwnVersion = 0x07158001;
constexpr uInt32 kOldestReadable = 0x04000000;

// The first word of 'vers' id of the chain, or the fallback.
uInt32 VersionWord(int32 id, uInt32 fallback) {
  const ResRefnum chain = EngineResChain();
  UHandle h = nullptr;
  if (!chain || RGet(chain, kVersionType, id, &h) != kErrNone || !h) return fallback;
  const uInt32 word = AZGetHandleSize(h) >= 4 ? platform::LoadBig32(*h) : fallback;
  (void)RRelease(h);
  return word;
}
}  // namespace

uInt32 EngineVersion(void) { return VersionWord(1, kOwnVersion); }
uInt32 EngineOldestReadableVersion(void) { return VersionWord(4, kOldestReadable); }
int32 EngineRegionCode(void) { return int32(VersionWord(5, 0)); }
