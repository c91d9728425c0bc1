// The drawing code's settings from the configuration file, read at start-up.
#include "zr/app.h"
#include "zr/config.h"
#include "zr/startup_prefs.h"

namespace {
constexpr int32 kMinFrameDelayFloor = 10;  // milliseconds

DrawingPrefs gDrawingPrefs = {0, 0, 0, 0, 0, 0};

void ReadDrawingToken(int32 type, int32 token, void *value) {
  ConstPStr key = GetConfigTokenName(token);
  // A token without a name is skipped, which also leaves the value as it was.
  if (key[0]) (void)CfgGetDefault(type, key, value);  // a missing key keeps the value
}
}  // namespace

DrawingPrefs *TheDrawingPrefs(void) { return &gDrawingPrefs; }

void LoadDrawingPrefs(void) {
  ReadDrawingToken(kCfgBool, 63, &gDrawingPrefs.ditherBW);
  ReadDrawingToken(kCfgBool, 64, &gDrawingPrefs.ditherBWPrinting);
  ReadDrawingToken(kCfgBool, 77, &gDrawingPrefs.printInColor);
  // Both settings must be on. With neither key present the result is off, because the first starts
  // at 0.
  Bool32 compressAllowed = 0, compressOn = 1;
  ReadDrawingToken(kCfgBool, 248, &compressAllowed);
  ReadDrawingToken(kCfgBool, 249, &compressOn);
  gDrawingPrefs.compressPictures = compressAllowed && compressOn;
  ReadDrawingToken(kCfgBool, 281, &gDrawingPrefs.mngAnimate);
  int32 delay = 0;
  ReadDrawingToken(kCfgInt, 291, &delay);
  // A delay of 0 or less leaves the stored value alone, and a positive one is raised to the floor:
  // 3 becomes 10, while 25 stays 25.
  if (delay > 0) gDrawingPrefs.mngMinFrameDelay = delay < kMinFrameDelayFloor ? kMinFrameDelayFloor : delay;
}
