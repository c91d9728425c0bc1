// The preferences the application keeps under configuration-token keys:
// read at the start event into the engine-wide settings they feed, and
// written back at shutdown, where the file is left alone when it already
// holds every value. A token without a key name (no resource chain) is
// neither read nor written.
#include "zr/app.h"
#include "zr/config.h"
#include "zr/data_space.h"

namespace {
constexpr int32 kAutoPreallocateToken = 251;

struct TokenPref {
  int32 token;
  int32 type;
  Bool32 value;
  void (*apply)(bool on);
};

TokenPref gPrefs[] = {
    {kAutoPreallocateToken, kCfgBool, 0, AutoPreallocateSetShellSetting},
};
}  // namespace

MgErr ReadWritePrefs(int32 write) {
  MgErr result = kErrNone;
  for (TokenPref &pref : gPrefs) {
    ConstPStr key = GetConfigTokenName(pref.token);
    if (!key[0]) continue;
    if (write) {
      // The file is rewritten only for a value it does not already hold.
      Bool32 held = !pref.value;
      if (CfgGetDefault(pref.type, key, &held) == kErrNone && held == pref.value) continue;
      const MgErr err = CfgWrite(pref.type, key, &pref.value);
      if (result == kErrNone) result = err;
    } else if (CfgGetDefault(pref.type, key, &pref.value) == kErrNone) {
      pref.apply(pref.value != 0);
    }
  }
  return result;
}
