// The configuration file: typed values read from one INI section named
// after the application.
#pragma once

#include <string>
#include <vector>

#include "zr/path.h"
#include "zr/strings.h"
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
// The variable of each type: 0 u32 colour, 1 Rect, 2 AZ handle of a
// Pascal string, 3 and 4 i32, 5 Path, 6 AZ handle {i32 count, Paths},
// 7 FontIndex, 8 AZ handle {i32 count, Pascal strings}, 9 float, 10 AZ
// handle {i32 count, i32 values}, 11 DS long-string handle (made when
// NULL), 12 pointer to a 256-byte Pascal buffer; handles are passed by
// their address. The list types are emptied before parsing and keep the
// items read before an error.
ZR_EXPORT [[nodiscard]] MgErr CfgGetDefault(int32 type, ConstPStr key, void *variable);
// The key's text with one pair of enclosing quotes removed (valid until
// the next configuration call): 0, or 20 when missing or empty.
ZR_EXPORT [[nodiscard]] MgErr CfgReadRaw(ConstPStr key, char **text);
// Writes the value in the type's text form: 0, 19 unknown type, 1 for a
// value or key holding a line end or a key the file cannot hold (holding
// '=' or NUL, blanks around it, a leading '[' or ';'), 8 when the file may
// not be written, 6 for another failed write, 2 or 22 without memory.
ZR_EXPORT [[nodiscard]] MgErr CfgWrite(int32 type, ConstPStr key, const void *value);
// Deletes the key (errors as for CfgWrite).
ZR_EXPORT [[nodiscard]] MgErr CfgRemove(int32 ignored, ConstPStr key);
ZR_EXPORT [[nodiscard]] MgErr CfgGetPrefsPath(Path *path);
ZR_EXPORT [[nodiscard]] MgErr CfgGetSectionName(LStrHandle *name);
ZR_EXPORT void CfgSetPrefsPath(int32 argc, char **argv);
void CfgFinish(void);
const char *CfgPrefsFileName(void);

// Convenience for engine code: the key given as a C string.
[[nodiscard]] MgErr CfgGetDefaultC(int32 type, const char *key, void *variable);
[[nodiscard]] MgErr CfgWriteC(int32 type, const char *key, const void *value);
// The items of a string-list key (errors as for CfgGetDefault).
[[nodiscard]] MgErr CfgGetStringListC(const char *key, std::vector<std::string> *items);
// The paths of a path-list key, handed to the caller (errors as for
// CfgGetDefault; on an error *paths is empty).
[[nodiscard]] MgErr CfgGetPathList(ConstPStr key, std::vector<Path> *paths);

// While one lives, the configuration file's reads on this thread see the
// file as the first of them found it: the file is looked at once for all
// of them, not once for each, and they read one version of it. A write by
// this thread is seen by the reads after it. For settings read together,
// as at start-up; batches may nest.
class CfgReadBatch {
 public:
  CfgReadBatch();
  ~CfgReadBatch();
  CfgReadBatch(const CfgReadBatch &) = delete;
  CfgReadBatch &operator=(const CfgReadBatch &) = delete;
};

// The value of each type parsed from, and formatted into, its text.
[[nodiscard]] MgErr CfgParseValue(int32 type, const std::string &text, void *variable);
[[nodiscard]] MgErr CfgFormatValue(int32 type, const void *value, std::string *text);

// The live defaults record: 57 i32 words that the preference code reads
// and writes by configuration token. CfgInstallDefaults copies the built-in
// record after filling its two computed words.
constexpr int32 kCfgDefaultsWords = 57;
void CfgInstallDefaults(bool osMajorBelow5, bool docClassRegistered);
int32 *CfgDefaults(void);
