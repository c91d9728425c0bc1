// The built-in preference defaults and the live record they are copied to
// at start-up.
#include <algorithm>

#include "zr/config.h"

namespace {
// Holds one table of preference words that CfgInstallDefaults fills and CfgDefaults exposes. Until
// the install runs the words are zero, and running it again overwrites changes made through the
// returned pointer.
int32 gLiveDefaults[kCfgDefaultsWords];

constexpr int32 kOsMajorBelow5Word = 45;
constexpr int32 kDocClassRegisteredWord = 46;

int32 BuiltInWord(int32 index) {
  switch (index) {
    case 5: return 0x00B3B3B3;
    case 7:
    case 9: return 0x00FFFFFF;
    case 31:
    case 53: return 100;
    case 11: case 12: case 16: case 17: case 19: case 28:
    case 32: case 33: case 34: case 35: case 36:
    case 42: case 47: case 48: case 52: case 54: case 55: case 56: return 1;
    default: return 0;
  }
}
}  // namespace

void CfgInstallDefaults(bool osMajorBelow5, bool docClassRegistered) {
  for (int32 i = 0; i < kCfgDefaultsWords; ++i) gLiveDefaults[i] = BuiltInWord(i);
  // These two words depend on the running system, so they are set after the table copy, which
  // would reset them to 0.
  gLiveDefaults[kOsMajorBelow5Word] = osMajorBelow5 ? 1 : 0;
  gLiveDefaults[kDocClassRegisteredWord] = docClassRegistered ? 1 : 0;
}

int32 *CfgDefaults(void) { return gLiveDefaults; }
