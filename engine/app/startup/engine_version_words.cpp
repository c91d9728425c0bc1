// The engine's version words and its region code, read from its resource
// chain each time (the chain may open after start-up), with this engine's
// own values when the chain holds none.
#include "platform/big_endian.h"
#include "zr/app.h"
#include "zr/memory.h"
#include "zr/resources.h"

namespace {
constexpr uInt32 kOldestReadable = 0x04000000;

// The first word of 'vers' id of the chain, or the fallback.
uInt32 VersionWord(int32 id, uInt32 fallback) {
  const ResRefnum chain = EngineResChain();
  UHandle h = nullptr;
  if (!chain || RGet(chain, kResVersionType, id, &h) != kErrNone || !h) return fallback;
  const uInt32 word = AZGetHandleSize(h) >= 4 ? platform::LoadBig32(*h) : fallback;
  (void)RRelease(h);
  return word;
}
}  // namespace

uInt32 EngineVersion(void) { return VersionWord(1, kEngineVersionWord); }
uInt32 EngineOldestReadableVersion(void) { return VersionWord(4, kOldestReadable); }

// The signed 16-bit region after the language record's version word.
int32 EngineRegionCode(void) {
  const ResRefnum chain = EngineResChain();
  UHandle h = nullptr;
  if (!chain || RGet(chain, kResVersionType, 5, &h) != kErrNone || !h) return 0;
  const int32 region = AZGetHandleSize(h) >= 6 ? int16(platform::LoadBig16(*h + 4)) : 0;
  (void)RRelease(h);
  return region;
}
