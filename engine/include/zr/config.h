// The configuration file: typed values read from one INI section named
// after the application.
#pragma once

#include "zr/types.h"

// Value types of CfgGetDefault and CfgWrite.
enum : int32 {
  kCfgColor = 0,
  kCfgRect = 1,
  kCfgPStrHandle = 2,
  kCfgBool = 3,
  kCfgInt = 4,
  kCfgPath = 5,
  kCfgPathList = 6,
  kCfgFont = 7,
  kCfgStrList = 8,
  kCfgReal = 9,
  kCfgIntList = 10,
  kCfgLStr = 11,
  kCfgPStrInPlace = 12,
};

// Reads the key into *variable (changed only when the key is present and
// parses): 0, 19 unknown type, 20 missing or empty, 21 does not parse,
// 22 no memory.
ZR_EXPORT MgErr CfgGetDefault(int32 type, ConstPStr key, void *variable);
ZR_EXPORT void CfgSetPrefsPath(int32 argc, char **argv);
void CfgFinish(void);
const char *CfgPrefsFileName(void);

// Convenience for engine code: the key given as a C string.
MgErr CfgGetDefaultC(int32 type, const char *key, void *variable);

// The live defaults record: 57 i32 words that the preference code reads
// and writes by configuration token. CfgInstallDefaults copies the built-in
// record after filling its two computed words.
constexpr int32 kCfgDefaultsWords = 57;
void CfgInstallDefaults(bool osMajorBelow5, bool docClassRegistered);
int32 *CfgDefaults(void);
