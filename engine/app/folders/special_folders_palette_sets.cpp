// The palette sets read at start-up: the names of the four sets the
// palettes offer and the name of the current one.
//
// The first set is "express" and the others are unnamed until the
// configuration renames them (tokens 340 to 343, the first set first).
// The key "menuSetup" may choose the current set, but the current set
// always ends as the first one: a choice that differs from it gives way.
#include "zr/app.h"
#include "zr/config.h"
#include "zr/special_folders.h"
#include "zr/strings.h"

namespace {
constexpr int32 kFirstPaletteSetToken = 340;
const uInt8 kExpress[] = "\007express";
const uInt8 kMenuSetupKey[] = "\011menuSetup";

uInt8 gCurrentName[256];
uInt8 gNames[kPaletteSetCount][256];

// The key's text into name; a missing key (or no key name) leaves it.
void ReadName(ConstPStr key, uInt8 *name) {
  if (!key[0]) return;
  uInt8 *buffer = name;
  (void)CfgGetDefault(kCfgPStrInPlace, key, &buffer);  // missing or empty: the name stays
}
}  // namespace

void SetUpPaletteSets(void) {
  PStrCpy(gCurrentName, kExpress);
  for (uInt8 *name : gNames) name[0] = 0;
  PStrCpy(gNames[0], kExpress);
  ReadName(kMenuSetupKey, gCurrentName);
  for (int32 i = 0; i < kPaletteSetCount; ++i) ReadName(GetConfigTokenName(kFirstPaletteSetToken + i), gNames[i]);
  if (PStrCmp(gCurrentName, gNames[0]) != 0) PStrCpy(gCurrentName, gNames[0]);
}

ConstPStr CurrentPaletteSetName(void) { return gCurrentName; }

ConstPStr PaletteSetName(int32 index) {
  return index >= 0 && index < kPaletteSetCount ? gNames[index] : nullptr;
}
